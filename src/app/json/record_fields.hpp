#pragma once

// How a record maps to JSON: each record lists its keys once (Fields), and that list
// serves writing and reading alike.

#include <string>
#include <tuple>

#include "app/json/json_codec.hpp"
#include "app/json/json_text.hpp"

namespace tallyforge {

// One key of a record's JSON and the member it maps to.
template <typename Record, typename Member>
struct Field {
  const char* key;
  Member Record::*member;
};

// Spelled out for the compilers that do not deduce an aggregate's arguments (clang before
// 17, which clang-tidy is built on); likewise below.
template <typename Record, typename Member>
Field(const char*, Member Record::*) -> Field<Record, Member>;

// A key that is only read: a record's results never carry it.
template <typename Record, typename Member>
struct InputField {
  const char* key;
  Member Record::*member;
};

template <typename Record, typename Member>
InputField(const char*, Member Record::*) -> InputField<Record, Member>;

// A key that is only written: what the backend works out, never taken from the caller.
template <typename Record, typename Member>
struct OutputField {
  const char* key;
  Member Record::*member;
};

template <typename Record, typename Member>
OutputField(const char*, Member Record::*) -> OutputField<Record, Member>;

// Each record's keys, in order: one list that serves writing and reading alike.
template <typename Record>
struct Fields;

template <typename Record>
concept RecordType = requires {
  Fields<Record>::list;
};

template <typename Record, typename Member>
void write_field(json_text::Object& object, const Field<Record, Member>& f, const Record& record) {
  object.field(f.key, record.*f.member);
}

template <typename Record, typename Member>
void write_field(json_text::Object& object, const OutputField<Record, Member>& f,
                 const Record& record) {
  object.field(f.key, record.*f.member);
}

template <typename Record, typename Member>
void write_field(json_text::Object&, const InputField<Record, Member>&, const Record&) {}

template <typename Record, typename Member>
void decode_field(const Json& j, const Field<Record, Member>& f, Record& record) {
  decode_field(j, f.key, record.*f.member);
}

template <typename Record, typename Member>
void decode_field(const Json& j, const InputField<Record, Member>& f, Record& record) {
  decode_field(j, f.key, record.*f.member);
}

template <typename Record, typename Member>
void decode_field(const Json&, const OutputField<Record, Member>&, Record&) {}

// JSON text of a record, every key in order (json_text.hpp writes the values).
template <RecordType Record>
void append(std::string& out, const Record& record) {
  json_text::Object object(out);
  std::apply([&](const auto&... f) { (write_field(object, f, record), ...); },
             Fields<Record>::list);
}

// A record from a JSON object: keys it does not define are ignored, and keys that are
// missing leave the zero value.
template <RecordType Record>
void decode(const Json& j, Record& record) {
  record = Record{};
  if (!expect_object(j)) return;
  std::apply([&](const auto&... f) { (decode_field(j, f, record), ...); }, Fields<Record>::list);
}

}  // namespace tallyforge
