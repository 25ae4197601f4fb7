// Any bytes as a settings file: parsing, reading every key, writing the program's settings and more,
// writing the image out and reading it again. Nothing may crash, the written text must read back to
// the same image, and every key must read the same before and after.
#include "platform/CodePage.h"
#include "settings/IniFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

using tolmarin::IniFile;

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

struct Entry {
    std::string section, key;
};

// The names of every key line, as the program would ask for them.
std::vector<Entry> keysOf(const IniFile& ini) {
    std::vector<Entry> keys;
    for (const IniFile::Section& section : ini.sections())
        for (const IniFile::Line& line : section.lines)
            if (line.isKey) keys.push_back({section.name, line.key});
    return keys;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    IniFile ini(input);

    const std::vector<Entry> keys = keysOf(ini);
    std::string lastValue = "value";
    for (const Entry& e : keys) {
        lastValue = ini.ReadString(e.section, e.key, "");
        ini.ReadInteger(e.section, e.key, -1);
        ini.ReadBool(e.section, e.key, true);
    }

    // What saving the settings does, and writes under names the file itself brought. A value read from
    // the file holds no line end and no blanks at its ends, as the program's own texts, and goes under
    // one of the program's keys: under a key of the file beginning with "[", a value ending in "]" would
    // make the line read back as a section, which the program's keys never meet.
    std::vector<Entry> written;
    const auto write = [&](const std::string& section, const std::string& key, const std::string& value) {
        ini.WriteString(section, key, value);
        check(ini.ReadString(section, key, "<missing>") == value);
        written.push_back({section, key});
    };
    if (!keys.empty()) write(keys.front().section, keys.front().key, "changed");
    if (!ini.sections().empty()) write(ini.sections().front().name, "Added", "a=b");
    const int number = static_cast<int>(size * 2654435761u);
    ini.WriteInteger("MainWindow", "Left", number);
    check(ini.ReadInteger("MainWindow", "Left", number + 1) == number);
    ini.WriteBool("Option", "SaveWallpaper", (number & 1) != 0);
    check(ini.ReadBool("Option", "SaveWallpaper", (number & 1) == 0) == ((number & 1) != 0));
    write("Path", "DesktopFileDir", lastValue);
    written.push_back({"MainWindow", "Left"});
    written.push_back({"Option", "SaveWallpaper"});

    // The same bytes as a file, whose encoding they tell (a byte order mark, UTF-8 throughout, or the code
    // page): read, written back in that encoding and read again.
    const IniFile file = IniFile::fromFile(input, tolmarin::cp932());
    const IniFile fileAgain = IniFile::fromFile(file.fileBytes(), tolmarin::cp932());
    for (const Entry& e : keysOf(fileAgain))
        fileAgain.ReadString(e.section, e.key, "");

    const std::string text = ini.text();
    const IniFile again(text);
    check(again.text() == text);
    for (const std::vector<Entry>& list : {written, keysOf(ini)})
        for (const Entry& e : list)
            check(again.ReadString(e.section, e.key, "<missing>") ==
                  ini.ReadString(e.section, e.key, "<missing>"));
    return 0;
}
