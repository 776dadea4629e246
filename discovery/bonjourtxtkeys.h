#pragma once
// The keys of a unit's DNS-SD TXT record and the values this program tests,
// shared by discovery, the Tessary devices and the unit emulator so that the
// two sides cannot spell them differently.

namespace BonjourTxt {

constexpr char ClassKey[] = "class";
constexpr char NameKey[] = "name";
constexpr char UniqueIdKey[] = "unique id";
constexpr char InternalVersionKey[] = "internal version";
constexpr char ReleaseVersionKey[] = "release version";
constexpr char SmartPanelKey[] = "smart panel";

// The "class" of a Tessary unit, and the "smart panel" value of a unit that has one.
constexpr char TessaryClass[] = "Tessary";
constexpr char SmartPanelYes[] = "yes";

} // namespace BonjourTxt
