#pragma once

#include <string>

// The program's table of user-interface texts by numeric id. Dialogs and
// controls load their texts from it; the program registers them at start-up.
class QVXStringTable
{
public:
    // Sets the UTF-8 text of an id, replacing any earlier one.
    static void Register(int id, const std::string& text);

    // The text of an id; false and an empty text when the id is unknown.
    static bool Load(int id, std::string& text);
};
