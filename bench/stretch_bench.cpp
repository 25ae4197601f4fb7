// Times the stretch filter against memory floors and other resizers, single-threaded, on the same
// pictures held in memory. Prints one line per measurement:
//   RESULT <workload> <method> <median ms> <runs>
// bench/run adds the Pillow measurements and prints the table.
//
//   tolmarin-bench [--raw DIR] [--seconds S] [--only WORKLOAD]
//     --raw DIR    also write each source picture to DIR/<w>x<h>.bgr (packed rows, blue green red)
//     --seconds S  time spent per workload and method, about (default 1.5)
//     --peers 0    leave the other libraries out (ours and the floors only)
#include <immintrin.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "graphics/Bitmap.h"
#include "stretch/StretchFilter.h"

#if BENCH_VIPS
#include <vips/vips.h>
#endif
#if BENCH_MAGICK
#include <wand/MagickWand.h>
#endif
#if BENCH_STB
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#define STBIR_DEFAULT_FILTER_DOWNSAMPLE STBIR_FILTER_BOX
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb_image_resize.h>
#pragma GCC diagnostic pop
#endif

namespace {

struct Workload {
    const char* name;
    int width, height, newWidth, newHeight;
    bool enlarge() const { return newWidth > width; }
};

const Workload kWorkloads[] = {
    {"6000x4000->208x156", 6000, 4000, 208, 156},     {"1920x1080->208x117", 1920, 1080, 208, 117},
    {"1600x1200->207x155", 1600, 1200, 207, 155},     {"1024x768->208x156", 1024, 768, 208, 156},
    {"800x600->1920x1440", 800, 600, 1920, 1440},     {"1920x1080->3840x2160", 1920, 1080, 3840, 2160},
    {"6000x4000->1920x1080", 6000, 4000, 1920, 1080},
};

// A photograph-like picture: smooth gradients with fine noise, the same on every run.
std::vector<std::uint8_t> makePicture(int width, int height) {
    std::vector<std::uint8_t> bytes(3 * static_cast<std::size_t>(width) * height);
    std::uint32_t state = 0x12345678u;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            const int noise = static_cast<int>(state & 15) - 8;
            std::uint8_t* p = &bytes[3 * (static_cast<std::size_t>(y) * width + x)];
            p[0] = static_cast<std::uint8_t>(std::clamp(x * 255 / width + noise, 0, 255));
            p[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + noise, 0, 255));
            p[2] = static_cast<std::uint8_t>(std::clamp(((x + y) * 3) % 256 + noise, 0, 255));
        }
    }
    return bytes;
}

tolmarin::Bitmap toBitmap(const std::vector<std::uint8_t>& bytes, int width, int height) {
    tolmarin::Bitmap bitmap;
    bitmap.setSize(width, height);
    for (int y = 0; y < height; ++y) {
        std::memcpy(bitmap.scanLine(y), &bytes[3 * static_cast<std::size_t>(y) * width],
                    3 * static_cast<std::size_t>(width));
    }
    return bitmap;
}

// ---- Floors: the least any resize of the picture has to do ---------------------------------------------

__attribute__((target("avx2"))) std::uint64_t readAvx2(const std::uint8_t* p, std::size_t n) {
    __m256i a0 = _mm256_setzero_si256(), a1 = _mm256_setzero_si256();
    std::size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        a0 = _mm256_add_epi64(a0, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i)),
                                                  _mm256_setzero_si256()));
        a1 = _mm256_add_epi64(
            a1, _mm256_sad_epu8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32)),
                                _mm256_setzero_si256()));
    }
    alignas(32) std::uint64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), _mm256_add_epi64(a0, a1));
    std::uint64_t sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
    for (; i < n; ++i)
        sum += p[i];
    return sum;
}

std::uint64_t readSse2(const std::uint8_t* p, std::size_t n) {
    __m128i a = _mm_setzero_si128();
    std::size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        a = _mm_add_epi64(
            a, _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), _mm_setzero_si128()));
    }
    alignas(16) std::uint64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), a);
    std::uint64_t sum = lanes[0] + lanes[1];
    for (; i < n; ++i)
        sum += p[i];
    return sum;
}

std::uint64_t readAll(const std::uint8_t* p, std::size_t n) {
    return __builtin_cpu_supports("avx2") ? readAvx2(p, n) : readSse2(p, n);
}

volatile std::uint64_t sink;

// ---- Timing ------------------------------------------------------------------------------------------

struct Method {
    std::string name;
    std::function<void()> prepare; // untimed, before each run
    std::function<void()> run;     // timed
};

double seconds = 1.5;

// Runs the methods in turns (so that a slow spell of the machine hits all alike) until each has had its
// share of time, and prints each median.
void measure(const Workload& w, std::vector<Method>& methods) {
    using Clock = std::chrono::steady_clock;
    std::vector<std::vector<double>> times(methods.size());
    std::vector<double> spent(methods.size(), 0);
    for (auto& m : methods) { // warm up
        m.prepare();
        m.run();
    }
    for (int round = 0; round < 1000; ++round) {
        bool more = false;
        for (std::size_t i = 0; i < methods.size(); ++i) {
            if (times[i].size() >= 7 && (spent[i] > seconds * 1000 || times[i].size() >= 201)) continue;
            more = true;
            methods[i].prepare();
            const auto start = Clock::now();
            methods[i].run();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            times[i].push_back(ms);
            spent[i] += ms;
        }
        if (!more) break;
    }
    for (std::size_t i = 0; i < methods.size(); ++i) {
        auto& t = times[i];
        std::sort(t.begin(), t.end());
        std::printf("RESULT %s %s %.4f %zu\n", w.name, methods[i].name.c_str(), t[t.size() / 2], t.size());
        std::fflush(stdout);
    }
}

// The machine's load (the one-minute average) once a workload is measured: on a shared machine the
// figures are only comparable within a run, and the load says how busy the machine was meanwhile.
void printLoad(const Workload& w) {
    std::ifstream loadavg("/proc/loadavg");
    double load = 0;
    if (loadavg >> load) std::printf("LOAD %s %.2f\n", w.name, load);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    std::string rawDir, only;
    bool peers = true;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string arg = argv[i];
        if (arg == "--raw")
            rawDir = argv[i + 1];
        else if (arg == "--seconds")
            seconds = std::stod(argv[i + 1]);
        else if (arg == "--only")
            only = argv[i + 1];
        else if (arg == "--peers")
            peers = std::string(argv[i + 1]) != "0";
    }
#if BENCH_VIPS
    if (VIPS_INIT(argv[0])) return 1;
    vips_concurrency_set(1);
    vips_cache_set_max(0);
#else
    std::printf("NOTE libvips not built in (libvips-dev missing)\n");
#endif
#if BENCH_MAGICK
    MagickWandGenesis();
    MagickSetResourceLimit(ThreadResource, 1);
#else
    std::printf("NOTE ImageMagick not built in (libmagickwand-dev missing)\n");
#endif
#if !BENCH_STB
    std::printf("NOTE stb_image_resize not built in (libstb-dev missing)\n");
#endif
    std::printf("NOTE stretch kernel %s\n", tolmarin::kernelSetName(tolmarin::bestKernelSet()));

    for (const Workload& w : kWorkloads) {
        if (!only.empty() && only != w.name) continue;
        const std::vector<std::uint8_t> source = makePicture(w.width, w.height);
        if (!rawDir.empty()) {
            std::ofstream raw(rawDir + "/" + std::to_string(w.width) + "x" + std::to_string(w.height) +
                                  ".bgr",
                              std::ios::binary);
            raw.write(reinterpret_cast<const char*>(source.data()),
                      static_cast<std::streamsize>(source.size()));
        }
        const tolmarin::Bitmap master = toBitmap(source, w.width, w.height);
        const std::size_t outBytes = 3 * static_cast<std::size_t>(w.newWidth) * w.newHeight;
        std::vector<std::uint8_t> output(outBytes, 1);
        tolmarin::Bitmap working;

        std::vector<Method> methods;
        const auto nothing = [] {};
        methods.push_back({"floor-read", nothing, [&] { sink = readAll(source.data(), source.size()); }});
        if (w.enlarge()) {
            methods.push_back({"floor-read+write", nothing, [&] {
                                   const std::uint64_t s = readAll(source.data(), source.size());
                                   std::memset(output.data(), static_cast<int>(s & 0xFF), output.size());
                                   sink = output[outBytes / 2];
                               }});
        }
        // The filter works in place, so each run starts from a fresh copy of the picture (not timed).
        methods.push_back({"tolmarin-fast", [&] { working = master; },
                           [&] { tolmarin::StretchGraphic(&working, w.newWidth, w.newHeight); }});
        if (!w.enlarge()) {
            // The reduction alone: both passes into new bitmaps, the source kept. The in-place call above
            // also releases the source's pixels, which for 72 MB costs the system a few milliseconds.
            methods.push_back({"tolmarin-passes", nothing, [&] {
                                   tolmarin::Bitmap across;
                                   across.setSize(w.newWidth, w.height);
                                   tolmarin::ReduceHorizontal(master, across, nullptr);
                                   tolmarin::Bitmap result;
                                   result.setSize(w.newWidth, w.newHeight);
                                   tolmarin::ReduceVertical(across, result, nullptr);
                                   sink = result.scanLine(0)[0];
                               }});
        }
        if (tolmarin::bestKernelSet() == tolmarin::KernelSet::avx2) {
            // The kernel the Windows builds run.
            methods.push_back({"tolmarin-sse2", [&] { working = master; },
                               [&] {
                                   tolmarin::stretchGraphicWith(tolmarin::KernelSet::sse2, &working,
                                                                w.newWidth, w.newHeight, nullptr);
                               }});
        }
        methods.push_back({"tolmarin-plain", [&] { working = master; },
                           [&] { tolmarin::plain::StretchGraphic(&working, w.newWidth, w.newHeight); }});
        const std::size_t ours = methods.size();
#if BENCH_STB
        methods.push_back({w.enlarge() ? "stb-catmullrom" : "stb-box", nothing, [&] {
                               stbir_resize_uint8_generic(
                                   source.data(), w.width, w.height, 0, output.data(), w.newWidth,
                                   w.newHeight, 0, 3, STBIR_ALPHA_CHANNEL_NONE, 0, STBIR_EDGE_CLAMP,
                                   w.enlarge() ? STBIR_FILTER_CATMULLROM : STBIR_FILTER_BOX,
                                   STBIR_COLORSPACE_LINEAR, nullptr);
                           }});
#endif
#if BENCH_VIPS
        // libvips evaluates lazily: the timed part builds the pipeline and renders it into memory.
        VipsImage* vin =
            vips_image_new_from_memory(source.data(), source.size(), w.width, w.height, 3, VIPS_FORMAT_UCHAR);
        // Box shrink (whole factor, then a lanczos3 reduce for the rest) and the general resize with a
        // linear kernel for reductions; the cubic resize for enlargements.
        const auto vipsMethod = [&](const char* method, bool shrink, VipsKernel kernel) {
            methods.push_back({method, nothing, [&, shrink, kernel] {
                                   VipsImage* out = nullptr;
                                   const double hs = static_cast<double>(w.newWidth) / w.width;
                                   const double vs = static_cast<double>(w.newHeight) / w.height;
                                   const int failed = shrink ? vips_shrink(vin, &out, 1 / hs, 1 / vs, nullptr)
                                                             : vips_resize(vin, &out, hs, "vscale", vs,
                                                                           "kernel", kernel, nullptr);
                                   if (failed) vips_error_exit("vips");
                                   std::size_t size = 0;
                                   void* pixels = vips_image_write_to_memory(out, &size);
                                   sink = size;
                                   g_free(pixels);
                                   g_object_unref(out);
                               }});
        };
        if (w.enlarge()) {
            vipsMethod("vips-resize-cubic", false, VIPS_KERNEL_CUBIC);
        } else {
            vipsMethod("vips-shrink", true, VIPS_KERNEL_LINEAR);
            vipsMethod("vips-resize-linear", false, VIPS_KERNEL_LINEAR);
        }
#endif
#if BENCH_MAGICK
        MagickWand* wand = NewMagickWand();
        MagickConstituteImage(wand, w.width, w.height, "BGR", CharPixel, source.data());
        MagickWand* copy = nullptr;
        methods.push_back({w.enlarge() ? "magick-catrom" : "magick-box",
                           [&] {
                               if (copy) DestroyMagickWand(copy);
                               copy = CloneMagickWand(wand);
                           },
                           [&] {
                               MagickResizeImage(copy, w.newWidth, w.newHeight,
                                                 w.enlarge() ? CatromFilter : BoxFilter, 1.0);
                           }});
#endif
        if (!peers) methods.resize(ours);
        measure(w, methods);
        printLoad(w);
#if BENCH_MAGICK
        if (copy) DestroyMagickWand(copy);
        DestroyMagickWand(wand);
#endif
#if BENCH_VIPS
        g_object_unref(vin);
#endif
    }
    return 0;
}
