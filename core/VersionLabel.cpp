/*
 * Builds the version label from the product text, which is deciphered on each call with the
 * program pass phrase, and the version constant.
 */
#include "core/VersionLabel.h"

#include "core/DatabaseKey.h"
#include "core/EncipheredText.h"

namespace core {

namespace {
constexpr const char* EncipheredProductText =
    "12000000000000008155BB81AC408304B128703A332BCDA3B2AF2D2D4F540B54425AF62983415BAC";
}  // namespace

std::string ProductText() {
    return DecipherText(EncipheredProductText, ProgramPassPhrase());
}

std::string VersionLabel() {
    return "【" + ProductText() + "】" + ProductVersion;
}

}  // namespace core
