#pragma once
// Exit statuses of the one-shot commands that read a file given on the command line.

namespace app::command_exit {

inline constexpr int Success = 0;
inline constexpr int Refused = 1;   // the file was read and refused
inline constexpr int BadInput = 2;  // no such file, no database, a bad argument

}  // namespace app::command_exit
