// What the benchmarks' tables print: numbers at a fixed precision, text that stays in its
// cell, and the line saying when and on what machine a run was made.
#pragma once

#include <string>

// A value that rounds to zero is shown without a sign.
std::string Fixed(double value, int decimals = 2);

// A bar in a name would end its table cell.
std::string TableText(const std::string& text);

// "2026-12-25 06:44 UTC, 15 cores, <processor model>".
std::string RunFacts();
