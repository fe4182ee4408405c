#pragma once
// The template set's sources: one UTF-8 .htm file per template. A line that reads exactly
// "<!--#include NAME-->" stands for the file NAME of the same folder, so the head and style that
// every page shares are written once; each stored template is complete.

#include <map>
#include <string>

namespace web {

// File name → expanded UTF-8 text of every .htm file in folder. Throws std::runtime_error for a
// missing or unreadable file, an include naming another folder, or text that is not UTF-8.
std::map<std::string, std::string> ReadTemplateSources(const std::string& folder);

}  // namespace web
