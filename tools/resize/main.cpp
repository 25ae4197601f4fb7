// tolmarin-resize [--plain] [--time N] IN.bmp OUT.bmp WIDTH HEIGHT
//   Resizes a bitmap file with the stretch filter and writes a 24-bit bitmap file. A reduction runs the
//   window's preview path: the picture is shrunk while the file is read, never held whole.
//   --plain   decode the whole picture and resize it with the scalar reference passes
//   --time N  run the whole path (read, decode, resize; not the writing) N times and print the median
//             time in milliseconds, then the median processor time of the process (user and system)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <time.h>

#include "BmpFile.h"
#include "platform/Error.h"
#include "stretch/StretchFilter.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: tolmarin-resize [--plain] [--time N] IN.bmp OUT.bmp WIDTH HEIGHT\n");
    return 2;
}

bool parseInt(const char* text, int& value) {
    char* end = nullptr;
    const long parsed = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || parsed < -1000000000L || parsed > 1000000000L) return false;
    value = static_cast<int>(parsed);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    using namespace tolmarin;
    bool usePlain = false;
    int runs = 0;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--plain") {
            usePlain = true;
        } else if (arg == "--time") {
            if (i + 1 >= argc || !parseInt(argv[++i], runs) || runs < 1) return usage();
        } else {
            positional.push_back(arg);
        }
    }
    int width = 0, height = 0;
    if (positional.size() != 4 || !parseInt(positional[2].c_str(), width) ||
        !parseInt(positional[3].c_str(), height)) {
        return usage();
    }
    try {
        const std::string& in = positional[0];
        const auto load = [&] {
            if (!usePlain) return resize::readBmpResized(in, width, height);
            Bitmap bitmap = resize::readBmp(in);
            plain::StretchGraphic(&bitmap, width, height);
            return bitmap;
        };
        const Bitmap result = load();
        if (runs > 0) {
            // Processor time counts only while the process runs: on a busy machine it shows the work
            // done, where the time on the clock also holds the waits for a processor.
            const auto processorMs = [] {
                timespec now{};
                clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
                return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
            };
            std::vector<double> times, processor;
            for (int i = 0; i < runs; ++i) {
                const double busyBefore = processorMs();
                const auto start = std::chrono::steady_clock::now();
                const Bitmap again = load();
                const auto stop = std::chrono::steady_clock::now();
                processor.push_back(processorMs() - busyBefore);
                times.push_back(std::chrono::duration<double, std::milli>(stop - start).count());
            }
            std::sort(times.begin(), times.end());
            std::sort(processor.begin(), processor.end());
            std::printf("%.3f ms median of %d (%s -> %dx%d, %s), processor %.3f ms\n",
                        times[times.size() / 2], runs, in.c_str(), result.width(), result.height(),
                        usePlain ? "plain" : "fast", processor[processor.size() / 2]);
        }
        resize::writeBmp(positional[1], result);
    } catch (const Error& e) {
        std::fprintf(stderr, "tolmarin-resize: %s\n", e.what());
        return 1;
    } catch (const std::bad_alloc&) {
        std::fprintf(stderr, "tolmarin-resize: out of memory\n");
        return 1;
    }
    return 0;
}
