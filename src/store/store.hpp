#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/instance_lock.hpp"
#include "store/connection.hpp"
#include "store/store_error.hpp"
#include "store/transaction.hpp"

namespace tallyforge {

class StoreCopy;

// The one store handle for one file: a writer connection, through which every write
// goes in its turn, and a pool of keyed connections for reading. Opening a connection
// derives the key from the passphrase, which is slow on purpose, so connections are
// opened lazily and up to kConnections of them are kept for reuse: as many as the
// bridge runs operations at once, so that a steady load opens none.
class Store {
 public:
  static constexpr std::size_t kConnections = 8;

  // Borrowed connection; goes back to the pool when the lease ends.
  class Lease {
   public:
    Lease(Store& store, std::unique_ptr<Connection> connection)
        : store_(&store), connection_(std::move(connection)) {}
    Lease(Lease&&) noexcept = default;
    Lease& operator=(Lease&&) = delete;
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    ~Lease();

    Connection& operator*() const { return *connection_; }
    Connection* operator->() const { return connection_.get(); }

   private:
    Store* store_;
    std::unique_ptr<Connection> connection_;
  };

  // Throws when the store cannot be set up (no passphrase); does not touch the file.
  Store(std::filesystem::path file, std::string passphrase);

  Lease connect();

  // The one way to change the store: work runs on the writer connection in a write
  // transaction of its own, taken in this process's arrival order, and everything it
  // wrote is committed when it returns, or rolled back when it throws. Returns what work
  // returns.
  template <typename Work>
  auto write(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
    WriteTurn turn(&writers_);
    Connection& connection = writer();
    try {
      Transaction tx(connection);
      if constexpr (std::is_void_v<std::invoke_result_t<Work&, Connection&>>) {
        work(connection);
        tx.commit();
      } else {
        auto result = work(connection);
        tx.commit();
        return result;
      }
    } catch (const StoreError& e) {
      after_failed_write(&e);
      throw;
    } catch (...) {
      after_failed_write(nullptr);
      throw;
    }
  }

  // The one way to read several things that must agree: work runs on a pooled connection
  // inside one read transaction, so that everything it reads comes from the same moment (a
  // sale made meanwhile is in every figure or in none). Returns what work returns.
  template <typename Work>
  auto read(Work&& work) -> std::invoke_result_t<Work&, Connection&> {
    auto connection = connect();
    Transaction snapshot(*connection, Transaction::Kind::Deferred);
    if constexpr (std::is_void_v<std::invoke_result_t<Work&, Connection&>>) {
      work(*connection);
      snapshot.commit();
    } else {
      auto result = work(*connection);
      snapshot.commit();
      return result;
    }
  }

  // Keeps this process the only one using the store's folder for as long as the store lives.
  void keep_owner_lock(platform::InstanceLock lock) { owner_lock_.emplace(std::move(lock)); }

  // How many connections have been opened so far: each one cost a key derivation.
  [[nodiscard]] std::size_t connections_opened() const { return opened_.load(); }

 private:
  friend class StoreCopy;

  // The writer connection, opened when there is none. A store file that is missing is not
  // made again: the first opening of the store creates it. Called in the write turn.
  Connection& writer();
  // A writer that a failed write left inside its transaction would refuse every later
  // one, and one that met an I/O error may hold a file handle that the system has given
  // up on (a disk that went away and came back): it is closed, and the next write opens
  // a fresh one. Called in the write turn, after the transaction's rollback.
  void after_failed_write(const StoreError* error);
  void give_back(std::unique_ptr<Connection> connection);

  std::filesystem::path file_;
  std::string passphrase_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::atomic<std::size_t> opened_{0};
  WriterQueue writers_;
  // Touched only in the write turn.
  std::unique_ptr<Connection> writer_;
  std::vector<StoreCopy*> copies_;
  std::optional<platform::InstanceLock> owner_lock_;
};

}  // namespace tallyforge
