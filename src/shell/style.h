#pragma once

// The application's look: one style sheet, set once on the whole application
// right after it is created, so every widget of the process wears it.

namespace lumistrip {

// The application's Qt style sheet, named after the look it gives ("Orvelle"):
// dark violet-navy ground, light grey text, purple accent, green checks and
// slider handles, and raised push buttons whose caption sinks under the
// pointer and when pressed.
extern const char* const ORVELLE_STYLESHEET;

}  // namespace lumistrip
