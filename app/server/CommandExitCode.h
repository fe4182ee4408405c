#pragma once
// Exit statuses of every one-shot command (and the service's refusal to start on a busy folder).

namespace app::command_exit {

inline constexpr int Success = 0;
inline constexpr int Refused = 1;   // the content was refused (a faulty file, a failed publish or copy)
inline constexpr int BadInput = 2;  // no such file, no database, a bad argument, a wrong key
inline constexpr int InUse = 3;     // another program holds the program folder

}  // namespace app::command_exit
