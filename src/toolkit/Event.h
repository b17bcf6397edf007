#pragma once

#include "toolkit/AutoReset.h"

#include <array>
#include <cstring>
#include <list>

namespace Orvel::Lang {

// Identity of a delegate: the object and the member function it calls.
class delegate_base
{
public:
    // Large enough for a pointer to member function of any class (two words with
    // this compiler); unused bytes stay zero so identical pointers compare equal.
    using MethodId = std::array<unsigned char, 2 * sizeof(void*)>;

    bool mIsRemoved = false;
    void* mObject = nullptr;
    MethodId mMethod{};

    bool operator==(const delegate_base& other) const
    {
        return mObject == other.mObject && mMethod == other.mMethod && mIsRemoved == other.mIsRemoved;
    }

protected:
    template <typename MemberPointer>
    static MethodId MakeMethodId(MemberPointer method)
    {
        static_assert(sizeof(MemberPointer) <= sizeof(MethodId), "member pointer does not fit the identity");
        MethodId id{};
        std::memcpy(id.data(), &method, sizeof(MemberPointer));
        return id;
    }
};

template <typename Sender, typename Arg>
class delegate2_base : public delegate_base
{
public:
    // Delegates own nothing; the destructor is virtual only so that the event may
    // free any delegate through this base.
    virtual ~delegate2_base() = default;

    // A new heap copy (same object, same method) that is not marked removed. The
    // caller owns it.
    virtual delegate2_base* Clone() const = 0;
    virtual void Invoke(Sender sender, Arg arg) = 0;
};

template <typename Owner, typename MethodClass, typename Sender, typename Arg>
class delegate2 : public delegate2_base<Sender, Arg>
{
public:
    using Handler = void (MethodClass::*)(Sender, Arg);

    delegate2(Owner* owner, Handler handler)
        : mOwner(owner)
        , mHandler(handler)
    {
        this->mObject = static_cast<void*>(owner);
        this->mMethod = delegate_base::MakeMethodId(handler);
    }

    delegate2_base<Sender, Arg>* Clone() const override { return new delegate2(mOwner, mHandler); }

    void Invoke(Sender sender, Arg arg) override
    {
        (static_cast<MethodClass*>(mOwner)->*mHandler)(sender, arg);
    }

private:
    Owner* mOwner;
    Handler mHandler;
};

template <typename Sender, typename Arg>
class event2_base
{
public:
    using Delegate = delegate2_base<Sender, Arg>;

    // A fire sets the counter to this mark; each removal during the fire adds one.
    static constexpr int FireMark = 100;

    event2_base() = default;
    event2_base(const event2_base&) = delete;
    event2_base& operator=(const event2_base&) = delete;

    ~event2_base()
    {
        for (Delegate* d : mDelegates)
            delete d;
    }

    // The same member function of the same object is stored only once.
    void Subscribe(const Delegate& d)
    {
        for (Delegate* stored : mDelegates)
            if (*stored == d)
                return;
        mDelegates.push_back(d.Clone());
    }

    // During a fire the entry is only marked (the walk may stand on it) and swept
    // when the fire ends; when idle it is erased at once.
    void Unsubscribe(const Delegate& d)
    {
        for (auto it = mDelegates.begin(); it != mDelegates.end(); ++it) {
            if (!(**it == d))
                continue;
            if (mFireCounter != 0) {
                (*it)->mIsRemoved = true;
                ++mFireCounter;
            } else {
                delete *it;
                mDelegates.erase(it);
            }
            return;
        }
    }

    // Calls every handler in subscription order. A handler subscribed during the
    // fire is appended and called in the same fire. A fire started from inside a
    // handler (nested) walks the list but leaves the counter and the sweep to the
    // outermost fire, so no entry the outer walk stands on is ever erased under it.
    void Fire(Sender sender, Arg arg)
    {
        if (mFireCounter != 0) {
            Walk(sender, arg);
            return;
        }
        mFireCounter = FireMark;
        AutoReset reset(&mFireCounter);
        Walk(sender, arg);
        if (mFireCounter > FireMark)
            Sweep();
    }

    int mFireCounter = 0;
    std::list<Delegate*> mDelegates;

private:
    void Walk(Sender sender, Arg arg)
    {
        for (auto it = mDelegates.begin(); it != mDelegates.end(); ++it)
            if (!(*it)->mIsRemoved)
                (*it)->Invoke(sender, arg);
    }

    void Sweep()
    {
        for (auto it = mDelegates.begin(); it != mDelegates.end();) {
            if ((*it)->mIsRemoved) {
                delete *it;
                it = mDelegates.erase(it);
            } else {
                ++it;
            }
        }
    }
};

template <typename Sender, typename Arg>
class OrvelEvent : public event2_base<Sender, Arg>
{};

} // namespace Orvel::Lang
