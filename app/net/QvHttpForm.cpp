#include "app/net/QvHttpForm.h"

#include <curl/curl.h>

#include <mutex>

namespace {

// libcurl's global set-up is not safe to race; every request goes through here.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendReply(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

// Frees what one request made, on every way out.
struct CurlRequest {
  CURL* curl = nullptr;
  curl_mime* mime = nullptr;
  curl_slist* headers = nullptr;
  ~CurlRequest() {
    curl_slist_free_all(headers);
    curl_mime_free(mime);
    if (curl) curl_easy_cleanup(curl);
  }
};

}  // namespace

QvFormReply QvPostForm(const std::string& url, const std::vector<QvFormField>& fields,
                       const QvFormTimeouts& timeouts) {
  InitCurlOnce();
  QvFormReply reply;
  CurlRequest request;
  request.curl = curl_easy_init();
  if (!request.curl) {
    reply.error = "cannot start an HTTP request";
    return reply;
  }
  CURL* curl = request.curl;
  request.mime = curl_mime_init(curl);
  for (const QvFormField& field : fields) {
    curl_mimepart* part = curl_mime_addpart(request.mime);
    curl_mime_name(part, field.name.c_str());
    CURLcode code = field.isFile ? curl_mime_filedata(part, field.value.c_str())
                                 : curl_mime_data(part, field.value.data(), field.value.size());
    if (code != CURLE_OK) {
      reply.error = curl_easy_strerror(code);
      return reply;
    }
  }
  // Without this curl may wait for a "100 Continue" that simple servers never send.
  request.headers = curl_slist_append(nullptr, "Expect:");

  char errorText[CURL_ERROR_SIZE] = "";
  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_MIMEPOST, request.mime);
  curl_easy_setopt(curl, CURLOPT_HTTPHEADER, request.headers);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, AppendReply);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.text);
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMilliseconds);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeouts.totalMilliseconds);
  // Time-outs by signal would disturb the program's own handlers and threads.
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");

  const CURLcode code = curl_easy_perform(curl);
  if (code != CURLE_OK) {
    reply.text.clear();
    reply.error = errorText[0] ? errorText : curl_easy_strerror(code);
    return reply;
  }
  long status = 0;
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  if (status >= 400) {
    // An error page is no message for the user.
    reply.text.clear();
    reply.error = "the server answered with HTTP status " + std::to_string(status);
    return reply;
  }
  reply.ok = true;
  return reply;
}

QvFormSender QvHttpFormSender(const QvFormTimeouts& timeouts) {
  return [timeouts](const std::string& url, const std::vector<QvFormField>& fields) {
    return QvPostForm(url, fields, timeouts);
  };
}
