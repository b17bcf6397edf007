#pragma once
// The error type of the form layer: a message meant for the user, kept in UTF-16.

#include <exception>
#include <stdexcept>
#include <string>

namespace Forms {

class Exception : public std::runtime_error
{
public:
    explicit Exception(std::wstring message);
    const std::wstring& Message() const { return mMessage; }

private:
    std::wstring mMessage;
};

// The text of any exception: the wide message of a Forms::Exception, the UTF-8 text of a
// std::exception, empty for anything else.
std::wstring ExceptionMessage(const std::exception_ptr& error);

} // namespace Forms
