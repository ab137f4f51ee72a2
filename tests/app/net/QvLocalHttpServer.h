// A tiny HTTP server on 127.0.0.1 for the form-client tests: it records each
// request (path, headers, body and the multipart form's parts) and answers
// with a fixed text, or never answers at all. It serves on its own thread,
// stops when destroyed, and in any case after a bounded time.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct QvFormPart {
  std::string name;
  std::string fileName;  // empty for a plain field
  std::string content;
};

struct QvHttpRequest {
  std::string method;
  std::string path;
  std::string headers;  // the header lines as received
  std::string body;
  std::vector<QvFormPart> parts;
};

class QvLocalHttpServer {
 public:
  enum Mode { kAnswer, kSilent };
  explicit QvLocalHttpServer(Mode mode, std::string reply = "", int status = 200);
  ~QvLocalHttpServer();

  // "http://127.0.0.1:<port>"; empty when the server could not start.
  std::string Url() const;
  std::vector<QvHttpRequest> Requests();

 private:
  void Run();
  void Serve(int connection);

  Mode m_mode;
  std::string m_reply;
  int m_status;
  int m_listen = -1;
  int m_port = 0;
  std::atomic<bool> m_stop{false};
  std::mutex m_lock;
  std::vector<QvHttpRequest> m_requests;
  std::thread m_thread;
};

// A loopback address on which nothing listens: connecting is refused.
std::string QvRefusingUrl();

// Splits a multipart/form-data body into its parts.
std::vector<QvFormPart> QvParseMultipart(const std::string& contentType, const std::string& body);
