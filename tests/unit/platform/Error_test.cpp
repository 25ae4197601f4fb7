/*
 * Checks that ConversionError's message quotes the rejected text, empty text included, in fixed
 * wording.
 */
#include "platform/Error.h"

#include <gtest/gtest.h>

namespace tolmarin {

TEST(ErrorTest, ConversionErrorQuotesTheText) {
    EXPECT_STREQ(ConversionError("abc").what(), "'abc' is not a valid integer value");
    EXPECT_STREQ(ConversionError("").what(), "'' is not a valid integer value");
}

} // namespace tolmarin
