/*
 * Builds the two registry errors as Error objects whose message carries the value's name.
 */
#include "platform/Registry.h"

#include "platform/CodePage.h"

namespace tolmarin {

Error registryTypeError(const std::string& valueName) {
    return Error(formatMessage("'%s' のデータ型が不正です", valueName));
}

Error registryWriteError(const std::string& valueName) {
    return Error(formatMessage("'%s' の設定に失敗しました", valueName));
}

} // namespace tolmarin
