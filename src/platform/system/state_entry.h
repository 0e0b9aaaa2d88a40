// One variable of the program-wide state: its name, the way back to what a new process finds and a
// test of whether it is so. Each tree keeps a list of its own (its state owner) built from the
// entries that its modules make beside their variables; the program's start and shutdown reset the
// lists, and the tests check them after each test. Main thread only.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct StateEntry {
  // The variable as the library's symbol table names it: "name" or "Namespace::name" for one with
  // external linkage, "file.cpp:name" for one of a file's own (anonymous namespaces left out,
  // function parameters shown as "()": "misc_util.cpp:Random()::state").
  std::string name;
  std::function<void()> reset;    // back to what a new process finds, releasing what it owns
  std::function<bool()> isFresh;  // true while it is as a new process finds it
};

// A variable that an assignment puts back; `fresh` is the value of its definition.
template <typename T>
StateEntry StateVariable(std::string name, T& variable, const std::type_identity_t<T>& fresh) {
  return {std::move(name), [&variable, fresh] { variable = fresh; },
          [&variable, fresh] { return variable == fresh; }};
}

template <typename T>
StateEntry StateVariable(std::string name, std::atomic<T>& variable, const std::type_identity_t<T>& fresh) {
  return {std::move(name), [&variable, fresh] { variable.store(fresh); },
          [&variable, fresh] { return variable.load() == fresh; }};
}

// An array whose every element starts as `fresh`.
template <typename T, size_t N>
StateEntry StateArray(std::string name, T (&array)[N], const std::type_identity_t<T>& fresh = T{}) {
  return {std::move(name),
          [&array, fresh] {
            for (T& element : array) element = fresh;
          },
          [&array, fresh] {
            for (const T& element : array) {
              if (!(element == fresh)) return false;
            }
            return true;
          }};
}

// Appends the second list to the first.
inline void AppendState(std::vector<StateEntry>& to, std::vector<StateEntry> more) {
  for (StateEntry& entry : more) to.push_back(std::move(entry));
}

// Runs every entry's reset, in the list's order.
inline void ResetState(std::span<const StateEntry> entries) {
  for (const StateEntry& entry : entries) entry.reset();
}

// The names of the entries that are not fresh, in the list's order.
inline std::vector<std::string> ChangedState(std::span<const StateEntry> entries) {
  std::vector<std::string> changed;
  for (const StateEntry& entry : entries) {
    if (!entry.isFresh()) changed.push_back(entry.name);
  }
  return changed;
}
