/*
 * Keeps script variables in tables that own pool-allocated ScriptVariable objects. entries_ orders
 * them by HashName, and first_of_name_ indexes the first integer and first text variable of each
 * case-folded name. Set and DeclareVariable go through Find before Insert, so they never make a
 * second integer of one name. SnapshotVariables rebuilds the page snapshot from the live table,
 * and GetIntValue reads an operand as decimal digits or as a live variable's name.
 */
#include "textscript/variables.h"

#include <cstdlib>
#include <cstring>

#include "textscript/text_util.h"

namespace TextScript {

VariableTable g_LiveVariables;
VariableTable g_PageSnapshot;

namespace {

// Copies the NUL-terminated text into malloc storage, which the destructor frees; null stays null
// and a failed allocation throws.
char* DuplicateText(const char* text) {
  if (text == nullptr) return nullptr;
  size_t bytes = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(bytes));
  if (copy == nullptr) throw std::bad_alloc();
  std::memcpy(copy, text, bytes);
  return copy;
}

}  // namespace

uint32_t HashName(std::u16string_view name) {
  uint32_t hash = 0;
  for (char16_t unit : name) {
    char16_t upper = ToUpperAscii(unit);
    const uint8_t bytes[2] = {static_cast<uint8_t>(upper & 0xFF), static_cast<uint8_t>(upper >> 8)};
    for (uint8_t byte : bytes) {
      // For "a1", the unit 'A' gives byte 0x41, then its zero high byte ends the loop, so the hash
      // is 0x41 * 0x12345678 mod 2^32 = 0x9F49F478.
      if (byte == 0) return hash;
      // Rotates the hash left by one bit, then adds the byte times the multiplier, wrapping modulo
      // 2^32.
      hash = ((hash << 1) | (hash >> 31)) + byte * 0x12345678u;
    }
  }
  return hash;
}

ScriptVariable::ScriptVariable(std::u16string_view variable_name, int32_t number)
    : type(kVariableInteger), hash(HashName(variable_name)), name(variable_name) {
  value.number = number;
}

ScriptVariable::ScriptVariable(std::u16string_view variable_name, const char* text)
    : type(kVariableText), hash(HashName(variable_name)), name(variable_name) {
  value.text = DuplicateText(text);
}

// Only a text variable duplicates its storage, so each copy frees its own text.
ScriptVariable::ScriptVariable(const ScriptVariable& other) : type(other.type), hash(other.hash), name(other.name) {
  if (type == kVariableText) value.text = DuplicateText(other.value.text);
  else value = other.value;
}

ScriptVariable::~ScriptVariable() {
  if (type == kVariableText) std::free(value.text);
}

VariableTable::VariableTable() {
  // The pool of the variables is made first, so that it outlives every table at exit.
  ScriptVariable::Pool();
}

VariableTable::~VariableTable() { Clear(); }

size_t VariableTable::NameHash::operator()(std::u16string_view name) const {
  // FNV-1a over the upper-cased units.
  uint64_t hash = 0xCBF29CE484222325u;
  for (char16_t unit : name) hash = (hash ^ ToUpperAscii(unit)) * 0x100000001B3u;
  return static_cast<size_t>(hash);
}

bool VariableTable::NameEqual::operator()(std::u16string_view a, std::u16string_view b) const {
  return EqualsNoCase(a, b);
}

ScriptVariable* VariableTable::Find(VariableType type, std::u16string_view name) const {
  auto found = first_of_name_.find(name);
  if (found == first_of_name_.end()) return nullptr;
  // The name may be indexed with only the other type, and then the stored pointer is null.
  switch (type) {
    case kVariableInteger: return found->second.integer;
    case kVariableText: return found->second.text;
  }
  return nullptr;
}

VariableTable::FirstOfName& VariableTable::IndexEntry(std::u16string_view name) {
  auto found = first_of_name_.find(name);
  if (found == first_of_name_.end()) found = first_of_name_.emplace(name, FirstOfName()).first;
  return found->second;
}

ScriptVariable* VariableTable::Set(std::u16string_view name, int32_t value) {
  ScriptVariable* variable = Find(kVariableInteger, name);
  if (variable) {
    variable->value.number = value;
    return variable;
  }
  // A new variable keeps the name's case as given here; later calls in another case find and
  // update it.
  variable = new ScriptVariable(name, value);
  Insert(variable);
  return variable;
}

void VariableTable::Insert(ScriptVariable* variable) {
  // The index entry is made first: if either step fails, the table and its index still agree.
  FirstOfName& first_of_name = IndexEntry(variable->name.View());
  entries_.emplace(variable->hash, variable);
  ScriptVariable*& first =
      variable->type == kVariableText ? first_of_name.text : first_of_name.integer;
  // Only the first variable of a name and type is indexed, so a later one of the same name stays
  // in entries_ but Find never returns it.
  if (first == nullptr) first = variable;
}

void VariableTable::Clear() {
  for (auto& entry : entries_) delete entry.second;
  entries_.clear();
  first_of_name_.clear();
}

void VariableTable::CopyFrom(const VariableTable& source) {
  // Without this check, Clear would empty the source before it is read.
  if (&source == this) return;
  Clear();
  // Inserting in source order rebuilds equal-hash runs and the first-of-name index as they were.
  for (const auto& entry : source.entries_) Insert(new ScriptVariable(*entry.second));
}

void VariableTable::ResetWhere(char16_t initial, bool same_initial) {
  char16_t wanted = ToUpperAscii(initial);
  for (auto& entry : entries_) {
    ScriptVariable* variable = entry.second;
    if (variable->type != kVariableInteger) continue;
    // An empty name compares as u'\0'.
    char16_t first = variable->name.IsEmpty() ? u'\0' : ToUpperAscii(variable->name[0]);
    // With same_initial true the matching names are reset, with false all others; text variables
    // are skipped either way.
    if ((first == wanted) == same_initial) variable->value.number = 0;
  }
}

void VariableTable::ResetByInitial(char16_t initial) { ResetWhere(initial, true); }

void VariableTable::ResetOtherInitials(char16_t initial) { ResetWhere(initial, false); }

int32_t DeclareVariable(std::u16string_view name, int32_t value) {
  // A digit-led name is read as a number by GetIntValue, so it is never made; an existing variable
  // keeps its value.
  if (!StartsWithDigit(name) && g_LiveVariables.Find(kVariableInteger, name) == nullptr) {
    g_LiveVariables.Set(name, value);
  }
  return 0;
}

uint32_t ParseDecimal(std::u16string_view text) {
  uint32_t value = 0;
  // Each unit is taken as a digit without a check: "12" gives 1 * 10 + 2 = 12, while "1a" gives 10
  // + 49 = 59.
  for (char16_t ch : text) value = value * 10u + (static_cast<uint32_t>(ch) - u'0');
  return value;
}

int32_t GetIntValue(std::u16string_view operand, int32_t default_value) {
  if (StartsWithDigit(operand)) return static_cast<int32_t>(ParseDecimal(operand));
  const ScriptVariable* variable = g_LiveVariables.Find(kVariableInteger, operand);
  return variable ? variable->value.number : default_value;
}

// CopyFrom clears the snapshot first, so variables gone from the live table leave the snapshot
// too.
void SnapshotVariables() { g_PageSnapshot.CopyFrom(g_LiveVariables); }

}  // namespace TextScript
