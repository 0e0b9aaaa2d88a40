// Script variables: named 32-bit integers in one process-wide live table, plus the page snapshot,
// a copy of the live table taken at each page break and after a slot has been loaded, which the
// save slots store.
//
// A table is ordered by the hash of the upper-cased name and, for equal hashes, by insertion. The
// hash works on the name's UTF-16 units as little-endian bytes and stops at the first zero byte, so
// every ASCII name hashes on its first letter only. The saved variable data is written in table
// order, so both the hash and the order are part of the save format.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lib/cstringw.h"
#include "lib/pool.h"

namespace TextScript {

enum VariableType : int32_t {
  kVariableInteger = 0,
  kVariableText = 1,  // a narrow text owned by the variable; the engine itself makes integers only
};

uint32_t HashName(std::u16string_view name);

class ScriptVariable : public PoolAllocated<ScriptVariable> {
 public:
  ScriptVariable(std::u16string_view variable_name, int32_t number);
  ScriptVariable(std::u16string_view variable_name, const char* text);  // the text is copied
  ScriptVariable(const ScriptVariable& other);                          // a text is duplicated
  ScriptVariable& operator=(const ScriptVariable&) = delete;
  ~ScriptVariable();

  int32_t type;
  uint32_t hash;  // of the upper-cased name
  CStringW name;  // as first given
  union {
    int32_t number;
    char* text;
  } value;
};

class VariableTable {
 public:
  VariableTable();
  ~VariableTable();
  VariableTable(const VariableTable&) = delete;
  VariableTable& operator=(const VariableTable&) = delete;

  // The first variable of this type whose name equals `name` without regard to case; null if none.
  ScriptVariable* Find(VariableType type, std::u16string_view name) const;
  // Stores the value in the integer variable of this name, made (with the name as given) if need be.
  ScriptVariable* Set(std::u16string_view name, int32_t value);
  // Adds a variable (owned from now on) after those of equal hash.
  void Insert(ScriptVariable* variable);
  // Frees every variable.
  void Clear();
  // Replaces the contents with copies of another table's variables, in its order.
  void CopyFrom(const VariableTable& source);

  // Set to 0 every integer variable whose name starts with the letter (ASCII case ignored), or with
  // any other first character.
  void ResetByInitial(char16_t initial);
  void ResetOtherInitials(char16_t initial);

  size_t Size() const { return entries_.size(); }

  // Visits the variables in table order.
  template <typename Visit>
  void ForEach(Visit visit) const {
    for (const auto& entry : entries_) visit(*entry.second);
  }

 private:
  void ResetWhere(char16_t initial, bool same_initial);

  // Names compared and hashed without regard to ASCII case; a name may be looked up as a view.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view name) const;
  };
  struct NameEqual {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
  };
  // The first integer and the first text variable of a name, in table order.
  struct FirstOfName {
    ScriptVariable* integer = nullptr;
    ScriptVariable* text = nullptr;
  };

  FirstOfName& IndexEntry(std::u16string_view name);  // made empty when the name is new

  std::multimap<uint32_t, ScriptVariable*> entries_;  // equal keys keep their insertion order
  // Find's index over entries_: variables of equal names have equal hashes, so the first inserted
  // is also the first in table order.
  std::unordered_map<std::u16string, FirstOfName, NameHash, NameEqual> first_of_name_;
};

extern VariableTable g_LiveVariables;
extern VariableTable g_PageSnapshot;

// Makes the live integer variable with value `value` unless the name starts with a digit or the
// variable exists. Returns 0.
int32_t DeclareVariable(std::u16string_view name, int32_t value);

// A text starting with a digit is read as decimal digits to its end (ParseDecimal); any other text
// names a live integer variable, whose value is returned, or the default when there is none.
int32_t GetIntValue(std::u16string_view operand, int32_t default_value);

// Every character taken as a decimal digit (value * 10 + character - "0"), wrapping modulo 2^32;
// 0 for an empty text.
uint32_t ParseDecimal(std::u16string_view text);

// Copies the live table into the page snapshot.
void SnapshotVariables();

}  // namespace TextScript
