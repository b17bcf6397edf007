#pragma once

#include "views/IDragDropManager.h"

// Stores and returns the drag state; it never owns or dereferences the source.
class DragDropManager : public IDragDropManager
{
public:
    bool IsActive() const override { return mSource != nullptr; }
    void* GetSource() const override { return mSource; }
    std::string GetType() const override { return mType; }
    void SetSource(void* source) override { mSource = source; }
    void SetType(const std::string& type) override { mType = type; }
    // Ends the drag; the point and size keep their last values.
    void Reset() override
    {
        SetSource(nullptr);
        SetType(std::string());
    }
    POINT GetPoint() const override { return mPoint; }
    void SetPoint(POINT point) override { mPoint = point; }
    SIZE GetSize() const override { return mSize; }
    void SetSize(SIZE size) override { mSize = size; }

private:
    void* mSource = nullptr;
    std::string mType;
    POINT mPoint{0, 0};
    SIZE mSize{0, 0};
};
