// The built-in targets: standard error, standard output and the debugger's
// output, over a common base that renders the line (the target's lock is held
// by LogTarget::Write).
#pragma once

#include "diagnostics/log_target.h"

namespace zun {

inline constexpr const char* kConsoleLineFormat = "#E(#T): #L| #M";
inline constexpr const char* kPlainLineFormat = "#M";

class BaseConsoleLogTarget : public LogTarget {
 public:
  [[nodiscard]] const char* Name() const override;
  virtual void Flush() = 0;

 protected:
  // Renders the record with its line format, then outputs and flushes the
  // line.
  bool WriteUnderLock(const LogRecord& record) final;
  virtual void Output(const char* line) = 0;
};

class StdErrLogTarget final : public BaseConsoleLogTarget {
 public:
  StdErrLogTarget();
  ~StdErrLogTarget() override;
  [[nodiscard]] const char* Name() const override;
  void Flush() override;

 protected:
  void Output(const char* line) override;
};

class StdOutLogTarget final : public BaseConsoleLogTarget {
 public:
  StdOutLogTarget();
  ~StdOutLogTarget() override;
  [[nodiscard]] const char* Name() const override;
  void Flush() override;

 protected:
  void Output(const char* line) override;
};

class DebuggerConsoleLogTarget final : public BaseConsoleLogTarget {
 public:
  DebuggerConsoleLogTarget();
  ~DebuggerConsoleLogTarget() override;
  [[nodiscard]] const char* Name() const override;
  // The debugger output keeps nothing back.
  void Flush() override {}

 protected:
  void Output(const char* line) override;
};

}  // namespace zun
