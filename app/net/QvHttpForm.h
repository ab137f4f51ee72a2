// A small HTTP form client: posts named fields, one of which may be a file,
// as multipart/form-data and returns the reply's text. Used for the
// crash-report upload and the build check; it knows nothing of windows.
#pragma once

#include <string>
#include <vector>

#include "app/QvFormFields.h"

struct QvFormTimeouts {
  // A dead or unreachable server must not hold the caller for long.
  long connectMilliseconds = 5000;
  long totalMilliseconds = 15000;
};

// Posts the fields, in their order, to url. Loopback addresses never go
// through a proxy. Fails (with the client's error text) when the server
// cannot be reached, does not answer in time, or answers with an HTTP error.
QvFormReply QvPostForm(const std::string& url, const std::vector<QvFormField>& fields,
                       const QvFormTimeouts& timeouts = QvFormTimeouts());

// A sender for the crash-report and build-check code.
QvFormSender QvHttpFormSender(const QvFormTimeouts& timeouts = QvFormTimeouts());
