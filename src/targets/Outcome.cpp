/*
 * Turns command outcomes into what the user sees: warnOf warns only of failures the program found
 * itself, raiseError rethrows the first captured error, and saveSettingsAtClose turns SaveSettings
 * into an outcome.
 */
#include "targets/Outcome.h"

#include "settings/Settings.h"
#include "view/Controls.h"

namespace tolmarin {

void warnOf(const Outcome& outcome, Dialogs& dialogs) {
    if (outcome.failed() && !outcome.error) dialogs.warning(outcome.reason);
}

void raiseError(const Outcomes& outcomes) {
    for (const Outcome& outcome : outcomes)
        if (outcome.error) std::rethrow_exception(outcome.error);
}

Outcome saveSettingsAtClose(MainView& view, FileSystem& files, const std::string& exeName) {
    std::vector<std::string> unstored;
    try {
        unstored = SaveSettings(view, files, exeName);
    } catch (const std::exception& error) {
        // The exception is kept so that raiseError can pass it to the toolkit's error box, and its
        // text becomes the reason.
        return {Target::Settings, Result::Failed, error.what(), std::current_exception()};
    }
    if (unstored.empty()) return {Target::Settings, Result::Done};
    std::string text = "次のフォルダは、名前に設定ファイルで扱えない文字が含まれているため、保存できません"
                       "でした。次回の起動では前の設定に戻ります。";
    for (const std::string& folder : unstored)
        text += "\r\n" + folder;
    return {Target::Settings, Result::Failed, text};
}

} // namespace tolmarin
