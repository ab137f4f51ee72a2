// What goes to and comes back from a web form: the crash-report upload and
// the build check build these; the form client in app/net sends them.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct QvFormField {
  std::string name;
  std::string value;  // the text, or the path of the file to send
  bool isFile = false;
};

struct QvFormReply {
  bool ok = false;    // a reply came back (HTTP status below 400)
  std::string text;   // the reply's body
  std::string error;  // why there is no reply, when !ok
};

// Posts the fields, in their order, to an address and returns the reply.
using QvFormSender =
    std::function<QvFormReply(const std::string& url, const std::vector<QvFormField>& fields)>;
