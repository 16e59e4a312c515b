// scripted_host.h -- a TARUI host for the engine's tests: answers Ask and Query from a script
// and records Output, ShowError and every question; and a console that records and answers.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "installer/engine/base/console.h"
#include "installer/engine/host/tar_msg.h"
#include "installer/engine/host/tarui.h"

class ScriptedHost : public TARUI {
 public:
  struct Question {
    std::string caption, text;
    uint32_t flags;
  };
  uint32_t Release() override {
    ++releases;  // the test owns the host
    return 0;
  }
  uint32_t ShowError(const char* caption, const char* text) override {
    errors.push_back(std::string(caption) + "|" + text);
    return 0;
  }
  uint32_t Output(const char* text) override {
    output += text;
    return 77;
  }
  uint32_t Ask(const char* caption, const char* text, uint32_t flags, char* answer) override {
    asked.push_back({caption, text, flags});
    if (on_ask) on_ask(text);
    if (answer) {
      std::string a = answers.empty() ? "" : answers.front();
      if (!answers.empty()) answers.pop_front();
      strncpy(answer, a.c_str(), 2);
      answer[2] = '\0';
    }
    return 0;
  }
  uint32_t SetOwner(void* window) override {
    owner = window;
    return 0;
  }
  uintptr_t Query(TAR_CONTEXT*, uint32_t code, uintptr_t a1, uintptr_t a2, uintptr_t a3, uintptr_t a4) override {
    queries.push_back(code);
    return on_query ? on_query(code, a1, a2, a3, a4) : 0;
  }

  int releases = 0;
  std::string output;
  std::vector<std::string> errors;
  std::vector<Question> asked;
  std::deque<std::string> answers;
  std::vector<uint32_t> queries;
  std::function<uintptr_t(uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t)> on_query;
  std::function<void(const std::string&)> on_ask;  // before the answer: a disk changed, say
  void* owner = nullptr;
};

// A progress interface for the tests: keeps every text line it is given (line 1 the status, 2
// the item); once arm_at answers yes to a text, the next step of any bar is a cancel, pressed
// once.
class ScriptedProgress : public TARPROGRESS {
 public:
  uint32_t Release() override { return 0; }
  uint32_t SetRange(int, uint32_t) override { return 0; }
  uint32_t SetPos(int, uint32_t) override { return 0; }
  uint32_t Step(int) override {
    if (!armed_) return 0;
    armed_ = false;
    ++cancels;
    return 1;
  }
  uint32_t SetText(int line, const char* text) override {
    lines.push_back({line, text});
    if (arm_at && !cancels && arm_at(text)) armed_ = true;
    return 0;
  }
  void* GetOwnerWindow() override { return nullptr; }
  bool Saw(int line, const std::string& text) const {
    for (const auto& l : lines)
      if (l.first == line && l.second == text) return true;
    return false;
  }
  std::vector<std::pair<int, std::string>> lines;
  std::function<bool(const std::string&)> arm_at;
  int cancels = 0;

 private:
  bool armed_ = false;
};

// The engine's console for tests: what it printed, the lines it will read, and whether each
// read was masked.
struct TestConsole {
  static std::string& printed() {
    static std::string s;
    return s;
  }
  static std::deque<std::string>& lines() {
    static std::deque<std::string> l;
    return l;
  }
  static std::vector<bool>& masks() {
    static std::vector<bool> m;
    return m;
  }
  static void Print(const char* text) { printed() += text; }
  static void Read(char* buffer, size_t size, bool masked) {
    masks().push_back(masked);
    std::string l = lines().empty() ? "" : lines().front();
    if (!lines().empty()) lines().pop_front();
    snprintf(buffer, size, "%s", l.c_str());
  }
  static void Install() {
    printed().clear();
    lines().clear();
    masks().clear();
    tar_set_console(TarConsole{Print, Read});
  }
};
