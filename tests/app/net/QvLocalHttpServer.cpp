/*
 * Runs a small HTTP server on one background thread, which takes connections in turn, reads one
 * request from each and then answers or stays silent. The constructor binds and listens before it
 * starts Run, so clients can connect as soon as it returns. Run hands each connection to Serve,
 * which parses the request and stores it under m_lock; Requests copies the list under the same
 * lock. Storing happens before the answer is sent, so a client that has its reply will find its
 * request there. The destructor stops the loops through m_stop.
 */
#include "QvLocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;

// However a test goes, the server is gone after this.
constexpr auto kLifetime = std::chrono::seconds(60);
// One connection is read for at most this long.
constexpr auto kConnectionTime = std::chrono::seconds(10);
// Waits for input are cut into slices this long, so the loops see m_stop or their deadline soon
// even when nothing arrives.
constexpr int kPollMilliseconds = 50;

// Returns a bound socket that is not yet listening and that the caller must close, or -1 on
// failure, in which case the port is left unset.
int BindLoopback(int* port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;  // a free port
  socklen_t size = sizeof address;
  // Binding to port 0 lets the system choose; getsockname then writes the chosen port back into
  // address.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

std::string Lower(std::string text) {
  // The cast to unsigned char matters: tolower is undefined for the negative values that bytes
  // above 127 can have as plain char.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The value of a header line, by case-insensitive name; empty when absent.
std::string HeaderValue(const std::string& headers, const std::string& name) {
  const std::string lower = Lower(headers);
  // The leading CRLF ties the match to the start of a line, so the headers passed in must begin
  // with the CRLF that ends the request line.
  const size_t at = lower.find("\r\n" + Lower(name) + ":");
  if (at == std::string::npos) return "";
  // The 3 skips the CRLF and the colon around the name.
  size_t start = at + 3 + name.size();
  while (start < headers.size() && headers[start] == ' ') ++start;
  const size_t end = headers.find("\r\n", start);
  return headers.substr(start, end - start);
}

std::string Quoted(const std::string& header, const std::string& key) {
  // The first match counts, and name=" is also the tail of filename=", so the name must come
  // before the file name in the header.
  const size_t at = header.find(key + "=\"");
  if (at == std::string::npos) return "";
  const size_t start = at + key.size() + 2;
  return header.substr(start, header.find('"', start) - start);
}

}  // namespace

// Only parts closed by a following delimiter are returned; a body cut short yields the complete
// parts before the cut.
std::vector<QvFormPart> QvParseMultipart(const std::string& contentType, const std::string& body) {
  std::vector<QvFormPart> parts;
  const size_t at = contentType.find("boundary=");
  if (at == std::string::npos) return parts;
  // The 9 is the length of "boundary=". An unquoted boundary runs to the end of the value, so it
  // has to be the last parameter.
  std::string boundary = contentType.substr(at + 9);
  if (!boundary.empty() && boundary[0] == '"')
    boundary = boundary.substr(1, boundary.find('"', 1) - 1);
  const std::string delimiter = "--" + boundary;
  size_t pos = body.find(delimiter);
  while (pos != std::string::npos) {
    pos += delimiter.size();
    if (body.compare(pos, 2, "--") == 0) break;  // the closing delimiter
    pos += 2;                                    // CRLF after the delimiter
    const size_t headersEnd = body.find("\r\n\r\n", pos);
    if (headersEnd == std::string::npos) break;
    const std::string partHeaders = body.substr(pos, headersEnd - pos);
    // The CRLF before a delimiter belongs to the delimiter, not the content. Searching from
    // headersEnd + 4 also finds it at once for an empty part, whose length is then 0.
    const size_t next = body.find("\r\n" + delimiter, headersEnd + 4);
    if (next == std::string::npos) break;
    QvFormPart part;
    part.name = Quoted(partHeaders, "name");
    part.fileName = Quoted(partHeaders, "filename");
    part.content = body.substr(headersEnd + 4, next - headersEnd - 4);
    parts.push_back(part);
    // Skips that CRLF, so that pos is again on the delimiter, as the top of the loop expects.
    pos = next + 2;
  }
  return parts;
}

QvLocalHttpServer::QvLocalHttpServer(Mode mode, std::string reply, int status)
    : m_mode(mode), m_reply(std::move(reply)), m_status(status) {
  m_listen = BindLoopback(&m_port);
  // On failure no thread is started, which is how Url knows to return an empty string.
  if (m_listen < 0 || listen(m_listen, 8) != 0) return;
  m_thread = std::thread(&QvLocalHttpServer::Run, this);
}

QvLocalHttpServer::~QvLocalHttpServer() {
  // Stop, join, then close: closing first would leave Run polling a descriptor that might already
  // belong to something else.
  m_stop.store(true);
  if (m_thread.joinable()) m_thread.join();
  if (m_listen >= 0) close(m_listen);
}

std::string QvLocalHttpServer::Url() const {
  if (!m_thread.joinable()) return "";
  return "http://127.0.0.1:" + std::to_string(m_port);
}

std::vector<QvHttpRequest> QvLocalHttpServer::Requests() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_requests;
}

void QvLocalHttpServer::Run() {
  const auto end = Clock::now() + kLifetime;
  while (!m_stop.load() && Clock::now() < end) {
    pollfd waiting = {m_listen, POLLIN, 0};
    if (poll(&waiting, 1, kPollMilliseconds) <= 0) continue;
    const int connection = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    // Connections are served in turn, so a silent one keeps later clients waiting in the backlog
    // until it ends.
    Serve(connection);
    close(connection);
  }
}

void QvLocalHttpServer::Serve(int connection) {
  const auto end = Clock::now() + kConnectionTime;
  std::string data;
  size_t headersEnd = std::string::npos;
  size_t wanted = 0;
  bool complete = false;
  while (!m_stop.load() && Clock::now() < end) {
    pollfd readable = {connection, POLLIN, 0};
    if (poll(&readable, 1, kPollMilliseconds) <= 0) continue;
    char chunk[4096];
    const ssize_t got = recv(connection, chunk, sizeof chunk, 0);
    if (got <= 0) break;  // the client gave up or closed
    data.append(chunk, static_cast<size_t>(got));
    if (headersEnd == std::string::npos) {
      headersEnd = data.find("\r\n\r\n");
      if (headersEnd != std::string::npos) {
        const std::string length = HeaderValue(data.substr(0, headersEnd + 2), "Content-Length");
        // With the blank line found at 120 and a Content-Length of 35, the request is whole at 120
        // + 4 + 35 = 159 bytes. Without the header, the body counts as empty.
        wanted = headersEnd + 4 + (length.empty() ? 0 : std::stoul(length));
      }
    }
    if (headersEnd != std::string::npos && data.size() >= wanted) {
      complete = true;
      if (m_mode == kAnswer) break;
      // A silent server reads on and never answers, until the client gives up.
    }
  }
  // Without complete headers nothing is recorded. A request whose body was cut short is recorded
  // but gets no answer.
  if (headersEnd == std::string::npos) return;

  QvHttpRequest request;
  const size_t lineEnd = data.find("\r\n");
  const std::string line = data.substr(0, lineEnd);
  const size_t space = line.find(' ');
  request.method = line.substr(0, space);
  // For "POST /bugtrap.php HTTP/1.1" the spaces are at 4 and 17, so the path is the 17 - 4 - 1 =
  // 12 characters from 5.
  request.path = line.substr(space + 1, line.find(' ', space + 1) - space - 1);
  request.headers = data.substr(lineEnd, headersEnd + 2 - lineEnd);
  request.body = data.substr(headersEnd + 4);
  request.parts = QvParseMultipart(HeaderValue(request.headers, "Content-Type"), request.body);
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_requests.push_back(request);
  }
  if (m_mode != kAnswer || !complete) return;
  const std::string answer =
      "HTTP/1.1 " + std::to_string(m_status) +
      " Status\r\nContent-Type: text/plain\r\nContent-Length: " + std::to_string(m_reply.size()) +
      "\r\nConnection: close\r\n\r\n" + m_reply;
  size_t sent = 0;
  while (sent < answer.size()) {
    // MSG_NOSIGNAL turns a client that has gone into an error return instead of a SIGPIPE that
    // would end the test process. A send may take only part of the data, hence the loop.
    const ssize_t n = send(connection, answer.data() + sent, answer.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
}

std::string QvRefusingUrl() {
  int port = 0;
  const int fd = BindLoopback(&port);
  if (fd < 0) return "";
  close(fd);  // bound, never listened: the port is free and nobody answers on it
  return "http://127.0.0.1:" + std::to_string(port);
}
