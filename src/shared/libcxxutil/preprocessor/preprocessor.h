// The directive lines of attribute files.
//
//   %if EXPRESSION   %ifdef NAME   %elif EXPRESSION   %else   %endif
//   %define NAME VALUE   %eval NAME EXPRESSION   %undef NAME
//   %include "PATH"   %include_many "DIRECTORY/*.EXTENSION"
//   %info TEXT   %echo TEXT   %warning TEXT   %error TEXT
//
// Mistakes are reported through gen_error, without file or line, and processing goes on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shared/libcxxutil/preprocessor/evaluator.h"
#include "shared/libcxxutil/preprocessor/hooks.h"
#include "shared/libcxxutil/preprocessor/macro_table.h"
#include "shared/libcxxutil/preprocessor/read_budget.h"
#include "shared/libcxxutil/strings/ut_string.h"

class ut_simple_preprocessor_interface {
 public:
  virtual ~ut_simple_preprocessor_interface() = default;

  virtual void define(const char* name, const char* value) = 0;

  // Carries out a line that begins with the directive character. False, after a message, for an illegal directive.
  virtual bool process_directive(const char* line) = 0;

  // Whether the lines that follow lie in a false branch.
  virtual bool is_skipping() const = 0;

  // What the last directive asked to include. The caller does that, unless it is skipping. The path is null before the
  // first include.
  virtual bool include_pending() const = 0;
  virtual bool is_include_many() const = 0;
  virtual const char* include_path() const = 0;

  // A macro's value, which lasts until the macro changes, or null: with `report` after a message.
  virtual const char* lookup(const char* name, bool report) = 0;
  virtual const char* lookup(const UTString& name, bool report) = 0;

  // The macros that were defined here.
  virtual ut_macro_table* macro_table() = 0;
};

// One open `if` or `ifdef`, with its later branches.
struct ut_conditional {
  UTString opening_line;
  bool enclosing_effective = true;
  bool effective = false;  // The present branch's lines count.
  bool taken = false;      // The condition of some branch has held.
  bool else_seen = false;

  // Only the first branch whose condition holds is taken.
  void enterBranch(bool condition) {
    effective = condition && !taken && enclosing_effective;
    taken = taken || condition;
  }
};

class simple_preprocessor final : public ut_simple_preprocessor_interface,
                                  public ut_simple_integer_evaluator_client_interface {
 public:
  // A name is looked up among the macros defined here, then in `outer_macros` and then through `hooks`. Either may be
  // null; neither is owned.
  simple_preprocessor(char directive_character, const ut_macro_table* outer_macros,
                      const ut_simple_preprocessor_hooks* hooks);
  simple_preprocessor(const simple_preprocessor&) = delete;
  simple_preprocessor& operator=(const simple_preprocessor&) = delete;

  // Reports the innermost conditional that is still open.
  ~simple_preprocessor() override;

  void define(const char* name, const char* value) override { macros_.define(name, value); }
  bool process_directive(const char* line) override;
  bool is_skipping() const override { return !conditionals_.empty() && !conditionals_.back().effective; }
  bool include_pending() const override { return include_pending_; }
  bool is_include_many() const override { return include_many_; }
  const char* include_path() const override { return include_path_ ? include_path_->c_str() : nullptr; }
  const char* lookup(const char* name, bool report) override;
  const char* lookup(const UTString& name, bool report) override { return lookup(name.c_str(), report); }
  ut_macro_table* macro_table() override { return &macros_; }

  const char* identifier_value(const char* name, bool quiet) override { return lookup(name, !quiet); }

  // The built-in functions. An unknown name and a wrong number of arguments are reported and give 0.
  uint64_t call_function(const char* name, int count, const char* const* arguments, bool quiet) override;

  // Replaces each "${NAME}" of a defined macro in a path, and those of the directory macros even when undefined.
  // "${__DIR__}" becomes absolute. When the replacing does not come to an end, reports that and gives `path` back.
  std::string substitute_dirs(const std::string& path);

  // Every look-up draws on the budget. The macro at which it ran out is the runaway, and from then on no macro is found
  // and none is reported: the caller should stop. Null until then.
  ReadBudget& budget() { return budget_; }
  const char* runaway_macro() const { return runaway_macro_ ? runaway_macro_->c_str() : nullptr; }

  const ut_simple_preprocessor_hooks* hooks() const { return hooks_; }

 private:
  bool carry_out(const char* line);
  bool request_include(std::string_view argument, bool many);
  void open_conditional(const char* line, bool condition);
  void enter_elif(const char* expression);
  void enter_else();
  void close_conditional();
  void define_literal(const char* argument);
  void define_evaluated(const char* argument);

  char directive_character_ = '\0';
  bool include_pending_ = false;
  bool include_many_ = false;
  std::optional<std::string> include_path_;
  std::vector<ut_conditional> conditionals_;
  ut_simple_integer_evaluator evaluator_{this};
  const ut_simple_preprocessor_hooks* hooks_ = nullptr;
  ut_macro_table macros_;
  const ut_macro_table* outer_macros_ = nullptr;
  ReadBudget budget_;
  std::optional<std::string> runaway_macro_;
};
