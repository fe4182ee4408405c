/*
 * Each function returns one fixed text kept in the program file as a hex string.
 * core::DecipherText deciphers it with the program's pass phrase when the function is called, and
 * every call deciphers it again.
 */
#include "app/desktop/ProgramTexts.h"

#include "core/DatabaseKey.h"
#include "core/EncipheredText.h"

namespace app {

namespace {

// All four texts go through here, so the pass phrase is fetched in one place.
std::string Decipher(const char* enciphered) {
    return core::DecipherText(enciphered, core::ProgramPassPhrase());
}

}  // namespace

std::string AuthorText() {
    return Decipher(
        "33000000000000008155BB81AC408304B128703A332BCDA3A3762E859367AD43B2A7EE2772F1B4040387285A130717942145"
        "755527"
        "DABEDBC822389A62B90F194B14A60AC45E3395");
}

std::string MailText() {
    return Decipher(
        "33000000000000003132751BAB17AE8E7419FAF7ED953E380E2D5F6694C4DAEF1200A566835591D45EA99AEB8E891F979BDC"
        "3DC486"
        "A508C1970F664C87EC82D093A644B581534312");
}

std::string WebsiteLink() {
    return Decipher("1D000000000000000A1EDBA18B3C8094E8ECB874D5DB8575609E8E20E35B2DBF85827D62E828D551");
}

std::string MailLink() {
    return Decipher("1F00000000000000196ECBBE0C144CE43D1C6195D54F021E0D7C84B64E5F29DD076241F2DB8AD3B6");
}

}  // namespace app
