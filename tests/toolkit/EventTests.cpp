/*
 * Tests OrvelEvent with two-argument delegates bound to member functions. Subscribe adds a copy of
 * a delegate unless an equal one is already listed, and Fire calls the listed delegates in
 * subscription order. While a fire runs, mFireCounter is nonzero and Unsubscribe only sets
 * mIsRemoved on the entry; the marked entries are swept once the outermost fire ends. When no fire
 * runs, Unsubscribe removes the entry at once. The tests read mFireCounter and mDelegates directly
 * to see these states.
 */
#include "toolkit/Event.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

using Orvel::Lang::delegate2;
using Orvel::Lang::OrvelEvent;

namespace {

using Event = OrvelEvent<void*, void*>;

// A subscriber whose two handlers record their calls and then run an optional action.
class Listener
{
public:
    // Every listener appends to the one call list it is given, so the list records the order of
    // calls across listeners.
    Listener(std::string name, std::vector<std::string>& calls)
        : mName(std::move(name))
        , mCalls(calls)
    {}

    void A(void*, void*)
    {
        mCalls.push_back(mName + ".A");
        if (mOnA)
            mOnA();
    }

    void B(void*, void*)
    {
        mCalls.push_back(mName + ".B");
        if (mOnB)
            mOnB();
    }

    // The delegate keeps the raw this pointer, so the listener must outlive every event it is
    // subscribed to.
    delegate2<Listener, Listener, void*, void*> DelegateA() { return {this, &Listener::A}; }
    delegate2<Listener, Listener, void*, void*> DelegateB() { return {this, &Listener::B}; }

    // Run after the call is recorded, so a handler can subscribe, unsubscribe, fire or throw from
    // inside a fire.
    std::function<void()> mOnA;
    std::function<void()> mOnB;

private:
    std::string mName;
    std::vector<std::string>& mCalls;
};

class EventTest : public ::testing::Test
{
protected:
    using Calls = std::vector<std::string>;

    Event mEvent;
    Calls mCalls;
    // The listeners are declared after mCalls because they bind references to it, and members are
    // built in declaration order.
    Listener mFirst{"first", mCalls};
    Listener mSecond{"second", mCalls};
};

TEST_F(EventTest, FireWithoutHandlersLeavesTheEventIdle)
{
    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(mEvent.mFireCounter, 0);
    EXPECT_TRUE(mEvent.mDelegates.empty());
}

TEST_F(EventTest, PassesSenderAndArgument)
{
    struct Receiver
    {
        void* mSender = nullptr;
        void* mArg = nullptr;
        void On(void* sender, void* arg)
        {
            mSender = sender;
            mArg = arg;
        }
    } receiver;
    int sender = 0;
    int arg = 0;
    mEvent.Subscribe(delegate2<Receiver, Receiver, void*, void*>(&receiver, &Receiver::On));
    mEvent.Fire(&sender, &arg);
    EXPECT_EQ(receiver.mSender, &sender);
    EXPECT_EQ(receiver.mArg, &arg);
}

TEST_F(EventTest, SameHandlerOfSameObjectIsStoredOnce)
{
    mEvent.Subscribe(mFirst.DelegateA());
    mEvent.Subscribe(mFirst.DelegateA());
    // Delegates with the same object and the same method are not added twice, so one fire makes
    // one call.
    EXPECT_EQ(mEvent.mDelegates.size(), 1u);
    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(mCalls, (Calls{"first.A"}));
}

TEST_F(EventTest, DistinctMethodsAndObjectsAreSeparateHandlersCalledInOrder)
{
    mEvent.Subscribe(mSecond.DelegateA());
    mEvent.Subscribe(mFirst.DelegateB());
    mEvent.Subscribe(mFirst.DelegateA());
    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(mCalls, (Calls{"second.A", "first.B", "first.A"}));
    EXPECT_EQ(mEvent.mFireCounter, 0);
}

TEST_F(EventTest, TheEventKeepsItsOwnCopyOfTheDelegate)
{
    {
        auto temporary = mFirst.DelegateA();
        mEvent.Subscribe(temporary);
        // Marking the local copy after Subscribe does not reach the stored copy, which still runs.
        temporary.mIsRemoved = true;
    }
    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(mCalls, (Calls{"first.A"}));
}

TEST_F(EventTest, UnsubscribeWhenIdleRemovesAtOnce)
{
    mEvent.Subscribe(mFirst.DelegateA());
    mEvent.Subscribe(mSecond.DelegateA());
    mEvent.Unsubscribe(mFirst.DelegateA());
    EXPECT_EQ(mEvent.mDelegates.size(), 1u);
    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(mCalls, (Calls{"second.A"}));
}

TEST_F(EventTest, HandlerThatUnsubscribesItselfRunsOnceAndIsSweptAfterTheFire)
{
    int counterSeen = -1;
    mFirst.mOnA = [&] {
        mEvent.Unsubscribe(mFirst.DelegateA());
        // Read after the Unsubscribe: the test expects FireMark + 1 here, one more than the value
        // a fire holds when nothing is unsubscribed.
        counterSeen = mEvent.mFireCounter;
        // Still listed while the fire walks over it.
        EXPECT_EQ(mEvent.mDelegates.size(), 2u);
    };
    mEvent.Subscribe(mFirst.DelegateA());
    mEvent.Subscribe(mSecond.DelegateA());

    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(counterSeen, Event::FireMark + 1);
    EXPECT_EQ(mCalls, (Calls{"first.A", "second.A"}));
    // The marked entry is swept after the fire, and mFireCounter is back to 0.
    EXPECT_EQ(mEvent.mDelegates.size(), 1u);
    EXPECT_EQ(mEvent.mFireCounter, 0);

    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(mCalls, (Calls{"first.A", "second.A", "second.A"}));
}

TEST_F(EventTest, HandlerThatUnsubscribesALaterHandlerPreventsItsCall)
{
    mFirst.mOnA = [&] { mEvent.Unsubscribe(mSecond.DelegateA()); };
    mEvent.Subscribe(mFirst.DelegateA());
    mEvent.Subscribe(mSecond.DelegateA());
    mEvent.Subscribe(mSecond.DelegateB());

    mEvent.Fire(nullptr, nullptr);
    // second.A is marked before the walk reaches it, so it is skipped; second.B still runs, and
    // the sweep leaves two entries.
    EXPECT_EQ(mCalls, (Calls{"first.A", "second.B"}));
    EXPECT_EQ(mEvent.mDelegates.size(), 2u);
}

TEST_F(EventTest, HandlerSubscribedDuringAFireIsCalledInThatFire)
{
    mFirst.mOnA = [&] { mEvent.Subscribe(mSecond.DelegateB()); };
    mEvent.Subscribe(mFirst.DelegateA());
    mEvent.Fire(nullptr, nullptr);
    // The entry added during the fire is reached by the same walk.
    EXPECT_EQ(mCalls, (Calls{"first.A", "second.B"}));
}

TEST_F(EventTest, ThrowingHandlerEndsTheFireAndTheEventRecovers)
{
    bool shouldThrow = true;
    mFirst.mOnA = [&] {
        mEvent.Unsubscribe(mSecond.DelegateA());
        if (shouldThrow)
            throw std::runtime_error("handler failed");
    };
    mEvent.Subscribe(mFirst.DelegateA());
    mEvent.Subscribe(mSecond.DelegateA());
    mEvent.Subscribe(mSecond.DelegateB());

    EXPECT_THROW(mEvent.Fire(nullptr, nullptr), std::runtime_error);
    EXPECT_EQ(mCalls, (Calls{"first.A"}));
    EXPECT_EQ(mEvent.mFireCounter, 0);
    // No sweep ran: the removed handler is still listed, but marked.
    ASSERT_EQ(mEvent.mDelegates.size(), 3u);
    // The second entry is second.A, unsubscribed by first.A before it threw.
    EXPECT_TRUE((*std::next(mEvent.mDelegates.begin()))->mIsRemoved);

    // The next fire starts afresh from the mark and skips the marked handler.
    shouldThrow = false;
    int counterSeen = -1;
    mSecond.mOnB = [&] { counterSeen = mEvent.mFireCounter; };
    mCalls.clear();
    mFirst.mOnA = nullptr;
    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(counterSeen, Event::FireMark);
    EXPECT_EQ(mCalls, (Calls{"first.A", "second.B"}));

    // Subscribing the removed handler again adds a fresh delegate beside the marked one.
    mEvent.Subscribe(mSecond.DelegateA());
    // A marked delegate compares unequal to an unmarked one, so Subscribe does not find the old
    // entry and adds a new one at the end.
    EXPECT_EQ(mEvent.mDelegates.size(), 4u);
    mCalls.clear();
    mEvent.Fire(nullptr, nullptr);
    EXPECT_EQ(mCalls, (Calls{"first.A", "second.B", "second.A"}));
}

TEST_F(EventTest, NestedFireLeavesTheSweepToTheOuterFire)
{
    int depth = 0;
    mFirst.mOnA = [&] {
        if (depth++ > 0)
            return;
        // The handler removes itself and fires again from inside: the outer walk
        // still stands on its entry, so the entry must survive the inner fire.
        mEvent.Unsubscribe(mFirst.DelegateA());
        // The inner fire must not sweep, since the outer walk still holds first.A's entry; the
        // test checks that the counter is still nonzero after the inner fire returns.
        mEvent.Fire(nullptr, nullptr);
        EXPECT_NE(mEvent.mFireCounter, 0);
    };
    mEvent.Subscribe(mFirst.DelegateA());
    mEvent.Subscribe(mSecond.DelegateA());

    mEvent.Fire(nullptr, nullptr);
    // second.A runs once in the inner fire and once more when the outer walk resumes; the outer
    // fire then sweeps first.A.
    EXPECT_EQ(mCalls, (Calls{"first.A", "second.A", "second.A"}));
    EXPECT_EQ(mEvent.mDelegates.size(), 1u);
    EXPECT_EQ(mEvent.mFireCounter, 0);
}

TEST(DelegateTest, EqualityCoversObjectMethodAndRemovedFlag)
{
    std::vector<std::string> calls;
    Listener one("one", calls);
    Listener two("two", calls);
    EXPECT_TRUE(one.DelegateA() == one.DelegateA());
    EXPECT_FALSE(one.DelegateA() == one.DelegateB());
    EXPECT_FALSE(one.DelegateA() == two.DelegateA());
    auto removed = one.DelegateA();
    removed.mIsRemoved = true;
    EXPECT_FALSE(removed == one.DelegateA());

    // Clone copies the object and method but starts unmarked, so the clone equals a fresh delegate
    // and still calls one.A.
    std::unique_ptr<Orvel::Lang::delegate2_base<void*, void*>> clone(removed.Clone());
    EXPECT_FALSE(clone->mIsRemoved);
    EXPECT_TRUE(*clone == one.DelegateA());
    clone->Invoke(nullptr, nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"one.A"}));
}

} // namespace
