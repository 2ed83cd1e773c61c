#pragma once

#include "QVXStringTable.h"

#include <cstddef>
#include <string>

// A module's own texts: the string table's entry when it holds one, else the
// text built into the program, else empty.
struct QVXDefaultText
{
    int id;
    const char* text;
};

template <size_t Count> std::string QVXLoadDefaultText(int id, const QVXDefaultText (&defaults)[Count])
{
    std::string text;
    if (QVXStringTable::Load(id, text))
        return text;
    for (const QVXDefaultText& entry : defaults)
        if (entry.id == id)
            return entry.text;
    return std::string();
}
