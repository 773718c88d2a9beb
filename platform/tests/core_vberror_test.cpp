// The text a user sees for a failure, whatever was thrown.
#include "platform/core/vberror.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace {

// A thrown type that is not derived from std::exception, for the unknown case.
struct NotAnException {};

// A VbError shows its number and own text, a number alone gets its standard description, bad_alloc
// becomes error 7, another std::exception shows what(), and anything else, or no exception at all,
// is unknown.
TEST(ErrorText, EveryKindOfFailureReadsAsOneLine) {
    const struct {
        const char* what;
        std::exception_ptr error;
        QString text;
    } cases[] = {
        {"run-time error", std::make_exception_ptr(vb::VbError(53, QStringLiteral("File not found: a.dat"))),
         QStringLiteral("Error 53: File not found: a.dat")},
        {"standard description", std::make_exception_ptr(vb::VbError(vb::errPropertyNotFound)),
         QStringLiteral("Error 422: Property not found")},
        {"memory exhausted", std::make_exception_ptr(std::bad_alloc()), QStringLiteral("Error 7: Out of memory")},
        {"other exception", std::make_exception_ptr(std::runtime_error("disk on fire")),
         QStringLiteral("disk on fire")},
        {"not an exception", std::make_exception_ptr(NotAnException{}), QStringLiteral("an unknown error")},
        {"nothing", std::exception_ptr(), QStringLiteral("an unknown error")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vb::errorText(c.error), c.text) << c.what;
}

// The overloads taking the exception object must give the same text as the exception_ptr form.
TEST(ErrorText, TheExceptionItselfReadsTheSame) {
    EXPECT_EQ(vb::errorText(vb::VbError(vb::errCantCreateObject)),
              QStringLiteral("Error 429: OLE Automation server can't create object"));
    EXPECT_EQ(vb::errorText(std::bad_alloc()), QStringLiteral("Error 7: Out of memory"));
}

} // namespace
