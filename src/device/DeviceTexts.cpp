/*
 * Builds the connection messages that need the port name, and turns an edition number into its
 * name. Multi-line texts are joined with kBreak, the same break the fixed texts in DeviceTexts.h
 * use.
 */
#include "device/DeviceTexts.h"

#include <iterator>

namespace rivo::device::texts {

std::string cannotOpen(const std::string& port, OpenError why) {
    // The permission text ends with the dialout advice and no break after it. Every other
    // OpenError, including the default Other, gets the generic text below.
    if (why == OpenError::PermissionDenied)
        return "Auf " + port + " kann nicht zugegriffen werden!" + kBreak + kBreak +
               "Ihr Benutzerkonto hat keine Berechtigung für diesen Port." + kBreak + kDialoutAdvice;
    const std::string lines[] = {
        "Auf " + port + " kann nicht zugegriffen werden!",
        "",
        "Entweder ist der Port nicht vorhanden oder",
        "von einem anderen Programm blockiert!",
        "",
        "HINWEIS:",
        "Sie müssen zuerst Ihre Empfangssoftware",
        "(LIRC, MiriServer, EventGost, etc.) beenden,",
        "damit der Port freigegeben wird.",
    };
    std::string out;
    // A break goes only between entries, so the text neither starts nor ends with one. Each empty
    // entry yields two breaks in a row, a blank line between paragraphs.
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        if (i > 0) out += kBreak;
        out += lines[i];
    }
    return out;
}

std::string notBroviRivomatic(const std::string& port) {
    return "Das an " + port + " angeschlossene Gerät ist kein Brovi Rivomatic USB!";
}

std::string notRivomatic(const std::string& port) {
    return "Das an " + port + " angeschlossene Gerät ist kein Rivomatic Gerät!";
}

const char* editionText(int edition) {
    // Any number outside 0..3, negative ones included, gives kUnknown.
    switch (edition) {
    case 0: return "Basic";
    case 1: return "Expert";
    case 2: return "Expert (PCI)";
    case 3: return "Basic extern";
    default: return kUnknown;
    }
}

}  // namespace rivo::device::texts
