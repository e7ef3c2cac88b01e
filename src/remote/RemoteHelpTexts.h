/*
 * Holds, as compile-time string constants, the German "Info" texts that the remote window and the
 * details editor show in message boxes, plus two help topic numbers. Each text breaks its lines
 * with the pair \n\r in that order, and a blank line between paragraphs is two such pairs, so an
 * edited text must keep that pairing to look the same in the box.
 */
#pragma once
// The "Info" texts of the remote window and the details editor, word for
// word (line breaks as the users' message boxes have always shown them).
namespace rivo::remote::help_text {

// Topic numbers paired with the remote window and its name page; nothing in these texts depends on
// their values.
inline constexpr int kRemoteWindowTopic = 60501000;
inline constexpr int kNamePageTopic = 60501010;

// Some remotes first send a whole packet that is the same for every key; the text says that packet
// is skipped, the second one decoded, and that teach-in normally detects this.
inline constexpr const char* kNrc17 =
    "Manche Fernbedienungen senden als erstes immer ein komplettes Paket,\n\rdas für jede Taste gleich ist. In "
    "diesem Fall muss das erste Paket\n\rignoriert werden und stattdessen das zweite Paket dekodiert werden.\n\r\n\r"
    "Normalerweise wird dies beim Anlernvorgang automatisch detektiert.";

// Raw reception does not decode, so bits equal on all keys are left out; the user may set how
// many, and teach-in fills the value in itself.
inline constexpr const char* kIgnoreRawBits =
    "Da beim Raw-Empfang der Code nicht dekodiert wird, kann dieser u.U. nicht,\n\rkomplett übertragen werden. "
    "Deshalb werden hier Bits, die bei allen Tasten\n\rgleich sind, ignoriert (nicht übertragen).\n\rSie können "
    "angeben, wieviele Bits ignoriert werden sollen.\n\r\n\rDieser Wert wird während dem Anlernvorgang automatisch "
    "ermittelt, falls aber\n\rProbleme auftreten sollten (z.B. zwei Tasten liefern den gleichen Code),\n\rkönnen Sie "
    "versuchen, diese Einstellung zu verändern.";

// Distance and angle shift the pulse timing; the tolerance sets how much deviation still matches,
// and too high a value can merge keys.
inline constexpr const char* kTolerance =
    "Durch unterschiedliche Entfernungen und Einfallswinkel entstehen\n\rAbweichungen im Timing der einzelnen "
    "Infrarot-Impulse.\n\rUm trotzdem eine sichere Tasten-Erkennung zu gewährleisten,\n\rgibt es einen Toleranzwert, "
    "der bestimmt, welche Abweichung vom\n\rOriginal-Timing noch als passend erkannt wird.\n\r\n\rSie können diesen "
    "Wert anpassen, um eine bessere Erkennung der\n\rFernbedienung zu erreichen. Bei einem zu hohen Wert können "
    "aber\n\ru.U. verschiedene Tasten nicht mehr unterschieden werden.";

// The key pause is the wait after a code before the receiver listens again, so one short press
// does not yield several codes.
inline constexpr const char* kKeyPause =
    "Die Tastenpause legt die Wartezeit fest, die nach einem empfangenen\n\rTastencode gewartet wird, bis der "
    "Empfänger erneut \"auf Empfang\" geht.\n\r\n\rDies ist notwendig, weil die einzelnen Sequenzen sehr kurz "
    "sind\n\rund der Nutzer die Taste nicht so schnell wieder loslassen kann.\n\rDadurch würden bei einem einzelnen "
    "kurzen Tastendruck gleich\n\rmehrere Codes direkt nacheinander empfangen werden.\n\r\n\rSie können diesen Wert "
    "verringern, um eine bessere Reaktion der\n\rFernbedienung zu erreichen. Bei einem zu niedrigen Wert werden "
    "aber\n\ru.U. pro Tastendruck gleich mehrere Codes an den PC übermittelt.";

}  // namespace rivo::remote::help_text
