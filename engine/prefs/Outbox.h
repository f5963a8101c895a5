// A durable first-in, first-out queue of text records in an SQLite file of its own (WAL,
// synchronous=FULL): a record whose Append returned survives a kill of the process, and it
// leaves only through Remove. Past its capacity the oldest records go. Any thread may call it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct OutboxRecord {
    int64_t id = 0; // rises with every append and is never reused in the file
    std::string payload;
};

class Outbox;

struct OutboxOpenResult {
    std::unique_ptr<Outbox> outbox; // null on failure
    std::string error;              // names the file and the reason; empty on success
    explicit operator bool() const { return outbox != nullptr; }
};

class Outbox {
public:
    // Opens `file`, creating it only when it does not exist (its directory must). A corrupt,
    // foreign, unreadable or read-only file gives an error and is left as it was.
    [[nodiscard]] static OutboxOpenResult Open(const std::filesystem::path& file, size_t capacity);

    ~Outbox();
    Outbox(const Outbox&) = delete;
    Outbox& operator=(const Outbox&) = delete;

    // Adds a record and drops those more than the capacity older than it, in one transaction,
    // so at most the newest `capacity` stay. False when the write failed (logged as an error;
    // nothing changed).
    bool Append(std::string_view payload);
    // Up to `limit` records, oldest first.
    std::vector<OutboxRecord> Oldest(size_t limit) const;
    // Removes the records with these ids (missing ones are fine), in one transaction.
    bool Remove(const std::vector<int64_t>& ids);
    size_t Count() const;

    size_t Capacity() const { return _capacity; }
    const std::filesystem::path& Path() const { return _path; }

private:
    struct Db;
    Outbox(std::filesystem::path path, size_t capacity, std::unique_ptr<Db> db);

    const std::filesystem::path _path;
    const size_t _capacity;
    mutable std::mutex _mutex; // one connection, one caller at a time
    std::unique_ptr<Db> _db;
};
