/*
 * Finds emoticon codes with a character-by-character state machine. Next maps the current state
 * and one UTF-16 unit to the next state. When a code finishes, Next also returns the picture index
 * and the code's length in characters. SplitEmoticons uses that length to cut the preceding text
 * run and insert the picture.
 */
#include "Emoticons.h"

namespace kovira {

namespace {

enum State {
    S0, S1, S2, S10, S11, S20, S21, S22, S23, S30, S31, S32, S33, S34, S35, S40, S41, S50, S51, S60, S61
};

struct Step {
    State next = S0;
    int picture = -1; // >= 0: a code ends here
    // The length of the code in characters, counted back from the character that completes it.
    int length = 0;
};

Step Go(State next) { return {next, -1, 0}; }
Step Emit(int picture, int length) { return {S0, picture, length}; }

// Codes of the form ":" or ":-" (or after "O :" / "O :-") followed by `c`.
Step AfterColon(State s, int picture, bool withoutDash = true) {
    // From S1 (":") the code has two characters, as in ":@". From S2 (":-") it has three, as in
    // ":-@". From S22 (after "O :") it still counts two, so the "O " stays as text.
    if (withoutDash && (s == S1 || s == S22)) return Emit(picture, 2);
    if (s == S2 || s == S23) return Emit(picture, 3);
    return Go(S0);
}

// One character of the scan; characters not listed keep the state.
Step Next(State s, char16_t c) {
    switch (c) {
    // A colon restarts matching at S1. The exception is after "O ", where it moves on towards the
    // halo code "O :-)".
    case ':': return Go(s == S21 ? S22 : S1);
    case '-':
        switch (s) {
        case S1: return Go(S2);
        case S22: return Go(S23);
        case S40: return Go(S41);
        case S50: return Go(S51);
        case S60: return Go(S61);
        default: return Go(S0);
        }
    // A comma after a colon leads to the crying codes: ":,(" is three characters and ":,-(" is
    // four.
    case ',': return Go(s == S1 || s == S22 ? S40 : S0);
    case '@': return AfterColon(s, 0);
    case '(':
        if (s == S40) return Emit(2, 3);
        if (s == S41) return Emit(2, 4);
        if (s == S1 || s == S22 || s == S2 || s == S23) return AfterColon(s, 5);
        // Anywhere except after a colon, "(" starts "(blush)".
        return Go(S30);
    case ')':
        switch (s) {
        case S1: case S22: return Emit(11, 2);
        case S2: return Emit(11, 3);
        // S23 is only reached through "O :-", so the five characters of "O :-)" become picture 6.
        case S23: return Emit(6, 5);
        case S35: return Emit(3, 7);
        case S51: return Emit(1, 3);
        case S61: return Emit(15, 3);
        default: return Go(S0);
        }
    case '*': return s == S1 ? Emit(7, 2) : Go(S0);
    case 'D': return AfterColon(s, 8);
    case '$': return AfterColon(s, 9, false);
    case '&': return AfterColon(s, 4, false);
    case '/': case '\\': return AfterColon(s, 14, false);
    case 'o': return AfterColon(s, 12, false);
    case 'p': return AfterColon(s, 13, false);
    case 'X': case 'x': return AfterColon(s, 10, false);
    // '8' and ';' each need a following "-)" to finish, giving pictures 1 and 15.
    case '8': return Go(S50);
    case ';': return Go(S60);
    // "LOL" runs L to S10, O to S11, then L to emit. An 'O' that does not follow an 'L' leads
    // instead towards "O :".
    case 'L': return s == S11 ? Emit(8, 3) : Go(S10);
    case 'O': return Go(s == S10 ? S11 : S20);
    case ' ': return Go(s == S11 || s == S20 ? S21 : S0);
    case 'b': return Go(s == S30 ? S31 : S0);
    case 'l': return Go(s == S31 ? S32 : S0);
    case 'u': return Go(s == S32 ? S33 : S0);
    case 's': return Go(s == S33 ? S34 : S0);
    case 'h': return Go(s == S34 ? S35 : S0);
    case '"': case 'a': case 'd': case 'e': case 'r': return Go(S0);
    // An unlisted character leaves the state unchanged, so ":y)" still completes a smile.
    default: return Go(s);
    }
}

} // namespace

std::vector<ChatPiece> SplitEmoticons(const QString& text) {
    std::vector<ChatPiece> pieces;
    State state = S0;
    // pending is the first character that has not yet been placed in a piece.
    qsizetype pending = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const Step step = Next(state, text[i].unicode());
        state = step.next;
        if (step.picture < 0) continue;
        // The code may start before the pending run when an unlisted character sat inside it.
        const qsizetype codeStart = std::max(pending, i + 1 - step.length);
        if (codeStart > pending) pieces.push_back({text.mid(pending, codeStart - pending), -1});
        pieces.push_back({QString(), step.picture});
        pending = i + 1;
    }
    // Whatever follows the last code becomes the final text run; empty input gives no pieces.
    if (pending < text.size()) pieces.push_back({text.mid(pending), -1});
    return pieces;
}

} // namespace kovira
