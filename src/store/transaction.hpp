#pragma once

#include <optional>

#include "store/connection.hpp"

namespace tallyforge {

// Begins on construction and rolls back on destruction unless commit() ran.
class Transaction {
 public:
  enum class Kind {
    // Takes the write lock at the first write.
    Deferred,
    // Takes the write lock at once, after this process's earlier writers: two
    // read-then-write transactions queue behind each other instead of one failing with
    // "database is locked".
    Immediate,
  };

  explicit Transaction(Connection& connection, Kind kind = Kind::Immediate);
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction();

  void commit();

 private:
  std::optional<WriteTurn> turn_;
  Connection& connection_;
  bool open_ = true;
};

}  // namespace tallyforge
