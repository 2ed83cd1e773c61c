#pragma once

#include <cstddef>
#include <string>

// At most this many characters of a text from outside (a file, a cell, a
// column) are shown: a long one would make a message taller than any screen.
constexpr size_t QVXShownTextCharacters = 40;

// The text as a message or a list shows it, on one line: its first
// characters, then "..."; each byte that is no UTF-8 character shows as one
// "?", and a control character or line separator as a blank. The count is
// in characters, and no character is ever cut.
std::string QVXShownText(const std::string& text, size_t characters = QVXShownTextCharacters);
