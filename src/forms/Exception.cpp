/*
 * Carries a user message in two forms: the wide text in mMessage and its UTF-8 conversion as
 * what(). ExceptionMessage rethrows a stored error to read either form.
 */
#include "forms/Exception.h"

#include "forms/Encoding.h"

namespace Forms {

Exception::Exception(std::wstring message)
    : std::runtime_error(WideToUtf8(message))
    , mMessage(std::move(message))
{}

std::wstring ExceptionMessage(const std::exception_ptr& error)
{
    if (!error) {
        return {};
    }
    try {
        std::rethrow_exception(error);
    } catch (const Exception& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return Utf8ToWide(e.what());
    } catch (...) {
    }
    return {};
}

} // namespace Forms
