// Reading the batch decoder's records in tests: a top-level field's raw value, and the optional
// fields after the fixed ones as they stand.
#pragma once

#include <string>

namespace kelm::testing {

// The value of a JSON field of a record, as its raw text ("null", a number, or a quoted string
// with "\\" and "\"" undone and other escapes left as they are); "" when the record lacks it.
inline std::string Field(const std::string& record, const std::string& name) {
  const std::string key = "\"" + name + "\":";
  size_t at = record.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  size_t end = at;
  if (record[at] == '"') {
    std::string text;
    for (end = at + 1; end < record.size() && record[end] != '"'; ++end) {
      if (record[end] == '\\' && end + 1 < record.size() && (record[end + 1] == '\\' || record[end + 1] == '"'))
        ++end;
      text += record[end];
    }
    return text;
  }
  end = record.find_first_of(",}", at);
  return record.substr(at, end - at);
}

// The part of a record after its fixed fields (from the "," before the first optional field).
inline std::string Extras(const std::string& record) {
  size_t at = record.find(",\"status\":");
  if (at == std::string::npos) return "?";
  at += 10;
  if (record.compare(at, 4, "null") == 0) {
    at += 4;
  } else {
    for (++at; at < record.size() && record[at] != '"'; ++at)
      if (record[at] == '\\') ++at;
    ++at;
  }
  return record.substr(at, record.size() - 1 - at);
}

}  // namespace kelm::testing
