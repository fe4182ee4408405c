#pragma once
// One request parameter, as received: name and value, both UTF-8.

#include <string>

namespace web {

struct HttpParameter {
    std::string name;
    std::string value;

    bool operator==(const HttpParameter&) const = default;
};

}  // namespace web
