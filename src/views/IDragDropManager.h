#pragma once

// The state of the one drag that can be under way in the panel: what is dragged (a
// group view, or the shell's data object), the kind of drag, and where and how large
// the dragged shortcut's icon is drawn. Views read it to decide what to paint and what
// a release means.

#include <windows.h>

#include <string>

namespace DragTypes {
// A group is moved or resized; the source is that group view.
inline constexpr const char* LinkGroup = "IElementView/LinkGroupView/LinkGroup";
// A shortcut is dragged inside the panel; the source is its group view.
inline constexpr const char* LinkItem = "IElementView/LinkGroupView/LinkItem";
// A shell item is dragged over the panel; the source is the shell's data object.
inline constexpr const char* ShellItem = "Common/LinkItem";

// None of the three is a prefix of another, so prefix and equality tests agree.
inline bool HasPrefix(const std::string& type, const char* prefix)
{
    return type.rfind(prefix, 0) == 0;
}
} // namespace DragTypes

class IDragDropManager
{
public:
    virtual ~IDragDropManager() = default;
    virtual bool IsActive() const = 0;
    virtual void* GetSource() const = 0;
    virtual std::string GetType() const = 0;
    virtual void SetSource(void* source) = 0;
    virtual void SetType(const std::string& type) = 0;
    virtual void Reset() = 0;
    virtual POINT GetPoint() const = 0;
    virtual void SetPoint(POINT point) = 0;
    virtual SIZE GetSize() const = 0;
    virtual void SetSize(SIZE size) = 0;
};
