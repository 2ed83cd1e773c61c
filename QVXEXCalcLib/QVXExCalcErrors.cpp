/*
 * Turns error codes into the French descriptions clients show. A code is looked up in a fixed
 * table, and the offending value, if the message has a place for it, is put in as text. The number
 * and text overloads share one helper, so both give the same layout.
 */
#include "QVXExCalcErrors.h"

#include "QVXFormat.h"

#include <array>

const char* const QVX_EXCALC_ERROR_PREFIX = "QVXExCalc - ";

namespace
{
constexpr int32_t firstCode = 1000;

// Texts as the module's string table stores them, indexed by code - 1000.
constexpr std::array<const char*, 35> messages = {
    "Impossible ouvrir base de données.",
    "Ne peut trouver patien %d.",
    "Ne peut trouver visite %d.",
    "Ne peut trouver Ex test pour cette visite %d.",
    "Aucun patient spécifié.",
    "Pas de visite spécifiée.",
    "Il n'y a pas de donnée CVF pour cette visite.",
    "Il n'y a pas de donnée VVM pour cette visite.",
    "Ne peut charger les variables collectées.",
    "Index variable invalide.",
    "Index invalide.",
    "Pas de telle visite pour le patient spécifié.",
    "QVXExCalcLib ne peut valider cet appel. Il sera implanté dans le future.",
    "Aucun calcul n'a été fait.",
    "Index respi invalide %d.",
    "Compte respi invalide %d.",
    "Paramètre ID invalide %d.",
    "Place décimal invalide %d.",
    "Pas de debitmetre specifié.",
    "Index  rangée invalide.",
    "Type de donnée invalide %d.",
    "Paramêtre ID ou donnée type invalide %d.",
    "Mauvaise Unité SI %d.",
    "Mauvaise Unité de hauteur %d.",
    "Mauvaise unité de poids %d.",
    "Unités non initialisée.",
    "Compte type de tendance non assortie variable/donnée.",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    "Unité pression mauvaise %d.",
    "Fonction App Inconnue: %d.",
};

// The message split at its placeholder; false without one.
bool SplitAtPlaceholder(const std::string& message, std::string& before, std::string& after)
{
    // Only the first placeholder is found; a second one would remain in the text as it stands.
    const auto position = message.find("%d");
    if (position == std::string::npos)
        return false;
    before = message.substr(0, position);
    after = message.substr(position + 2);
    return true;
}

// The value is joined in as text instead of being formatted, which lets a patient key fill a "%d".
// Code 1001 with "12" gives "QVXExCalc - Ne peut trouver patien 12.", while code 1004 has no
// placeholder and ignores the value.
std::string DescribeWith(int32_t code, const std::string& valueText)
{
    std::string description = QVX_EXCALC_ERROR_PREFIX;
    const char* message = QVXExCalcErrorMessage(code);
    if (message == nullptr)
        return description;
    std::string before;
    std::string after;
    if (!SplitAtPlaceholder(message, before, after))
        return description + message;
    return description + before + valueText + after;
}
} // namespace

const char* QVXExCalcErrorMessage(int32_t code)
{
    // With 35 entries the accepted codes are 1000 to 1034; the check comes before the subtraction
    // so that a lower code never becomes a huge unsigned index.
    if (code < firstCode || code >= firstCode + static_cast<int32_t>(messages.size()))
        return nullptr;
    return messages[static_cast<size_t>(code - firstCode)];
}

bool QVXExCalcErrorHasValue(int32_t code)
{
    const char* message = QVXExCalcErrorMessage(code);
    return message != nullptr && std::string(message).find("%d") != std::string::npos;
}

std::string QVXExCalcErrorDescription(int32_t code, int32_t value)
{
    return DescribeWith(code, QVXFormat("%d", value));
}

std::string QVXExCalcErrorDescription(int32_t code, const std::string& value)
{
    return DescribeWith(code, value);
}
