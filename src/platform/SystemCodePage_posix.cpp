// Off Windows the program's rules run with the code page of a Japanese system.
#include "platform/CodePage.h"

#include <iconv.h>

#include <stdexcept>

namespace tolmarin {

const CodePage& systemCodePage() { return cp932(); }

namespace {

std::string convert(std::string_view text, const char* to, const char* from) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
    std::string out;
    char buffer[256];
    char* in = const_cast<char*>(text.data());
    std::size_t inLeft = text.size();
    while (inLeft > 0) {
        char* outPtr = buffer;
        std::size_t outLeft = sizeof buffer;
        if (iconv(cd, &in, &inLeft, &outPtr, &outLeft) == static_cast<std::size_t>(-1) && outPtr == buffer) {
            // A character the target lacks, or a broken sequence: one '?' and go on after one byte.
            out += '?';
            ++in;
            --inLeft;
            continue;
        }
        out.append(buffer, outPtr);
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string ansi(std::string_view utf8Text) { return convert(utf8Text, "CP932", "UTF-8"); }
std::string utf8(std::string_view ansiText) { return convert(ansiText, "UTF-8", "CP932"); }

} // namespace tolmarin
