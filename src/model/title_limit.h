#pragma once

namespace quillet {

// The longest title a task or a daily takes from any field: far beyond a real title, short
// enough that every list, search and save of it stays instant.
inline constexpr int titleMaxLength = 1000;

} // namespace quillet
