/*
 * kolvane.h - the QLX serial link library (libkolvane.so).
 *
 * This header compiles as C and as C++; every function has C linkage.
 */

/**
 * @mainpage libkolvane
 *
 * libkolvane owns the one serial port of a process and moves fixed 8-byte frames between the
 * host and servo drives: a request goes out with SendData(), the answer comes back through
 * RecivedData(). It also offers field readers and a keyed lookup in .dai profile files.
 *
 * Conventions:
 * - Every int result is 1 for success (or true) and 0 for failure (or false), except
 *   ReadComWithin(), which returns a byte count or -1. The library logs and prints nothing.
 * - After a port or frame function failed, LastComError() and LastComErrorMessage() tell the
 *   calling thread why: no such device, permission denied, in use, and so on (see @ref Errors).
 * - There is one port per process. The library keeps no lock: callers serialise all calls.
 *   Port calls block the calling thread until the port answers or a time-out expires.
 * - Bad arguments (null pointers, unknown selectors, settings the line cannot do) give a 0
 *   result or an empty text, never a crash.
 *
 * Calling order: InitLib() once; any number of OpenCom() ... CloseCom() cycles with frame
 * traffic in between; ExitLib() at the end.
 *
 * Port names: OpenCom(n) opens the device that the alias "COMn" names. When the environment
 * variable KOLVANE_PORT_DIR names a directory, that is $KOLVANE_PORT_DIR/COMn (typically a
 * symbolic link to /dev/ttyUSB0 or the like, for fixed names); otherwise it is /dev/ttyS<n-1>
 * (COM1 is /dev/ttyS0). OpenComPath() opens a device by its path, OpenComTcp() a line behind a
 * network serial server such as ser2net.
 *
 * The frame (8 bytes, for requests and answers alike):
 *
 *     byte 0  address (255: every drive)     byte 4  word 2, bits 15..8
 *     byte 1  command code                   byte 5  word 2, bits 7..0
 *     byte 2  word 1, bits 15..8             byte 6  check byte 0
 *     byte 3  word 1, bits 7..0              byte 7  check byte 1
 *
 * The check covers bytes 0..5. Check mode 0 is CRC-16/MODBUS (initial 0xFFFF, reflected
 * polynomial 0xA001, no final XOR), low byte in byte 6, high byte in byte 7. Any other check
 * mode is the XOR pair: byte 6 = byte 0 ^ byte 2 ^ byte 4, byte 7 = byte 1 ^ byte 3 ^ byte 5.
 *
 * Time-outs: the port keeps five time-outs in milliseconds (see SetTimeCont()), with these
 * initial values: read interval 100, read total multiplier 5, read total constant 20, write
 * total multiplier 5, write total constant 20. So an 8-byte read ends after 5 x 8 + 20 = 60 ms,
 * or earlier when more than 100 ms pass between two bytes; an 8-byte write may take 60 ms.
 */

#ifndef KOLVANE_H
#define KOLVANE_H

#include <stdint.h>

#if defined(__GNUC__)
#define KOLVANE_API __attribute__((visibility("default")))
#else
#define KOLVANE_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/**
 * @defgroup Library Library set-up
 * @{
 */

/**
 * Creates the library's port object with the initial time-outs and a cleared check record.
 *
 * Call once before any port or frame function; until then, and after ExitLib(), those fail.
 * Calling it again starts over with a new port object (initial time-outs, cleared record); an
 * open port stays open.
 */
KOLVANE_API void InitLib(void);

/**
 * Destroys the library's port object.
 *
 * It does not close an open port: the device stays held (IsOpenCom() still returns 1 and
 * CloseCom() still releases it) until CloseCom() or the end of the process. Port and frame
 * functions then fail as before InitLib(); the stored time-outs and the check record are gone.
 */
KOLVANE_API void ExitLib(void);

/** @} */

/**
 * @defgroup Port Serial port
 * @{
 */

/**
 * Opens and configures the serial port with Windows-style number @p port.
 *
 * The device is the one that the alias "COM<port>" names: $KOLVANE_PORT_DIR/COM<port> when the
 * environment variable KOLVANE_PORT_DIR names a directory, else /dev/ttyS<port-1>. Otherwise it
 * works as OpenComPath().
 *
 * @param port      Port number, 1 or more (COM3 is 3). Numbers below 1 fail.
 * @param baud      Baud rate, one of the standard rates from 50 to 4000000 (QLX uses 9600,
 *                  19200, 38400, 57600 or 115200). Another rate fails.
 * @param byteSize  Data bits, 5 to 8 (QLX uses 8). Another value fails.
 * @param parity    0 none, 1 odd, 2 even; any other value keeps the parity the device had.
 * @param stopBits  0 one, 1 one and a half (with 5 data bits only), 2 two (with 6 to 8 data
 *                  bits only); any other value keeps the stop bits the device had. A
 *                  combination the line cannot do fails.
 *
 * @return 1 when the port is open and configured, 0 otherwise (also before InitLib()); then
 *         LastComError() tells why, as for OpenComPath(), and its message names the port as
 *         "COM<port> (<device path>)".
 */
KOLVANE_API int OpenCom(int port, uint32_t baud, uint8_t byteSize, uint8_t parity,
                        uint8_t stopBits);

/**
 * Opens and configures the terminal device at @p path as the library's port.
 *
 * Steps: a port that is already open is closed first, even when the new open then fails. The
 * device is opened for this process alone: a second open of the same device, by this process
 * through another descriptor or by another process, fails until this one is closed (flock and
 * TIOCEXCL). The line goes into raw binary mode (no echo, line editing, signals, character
 * translation or XON/XOFF flow control) with the given settings and parity checking on; its
 * other settings, hardware flow control among them, stay as the device had them. The stored
 * time-outs apply to the new port, and input already waiting is discarded.
 *
 * @param path  Device path such as "/dev/ttyUSB0" or a pseudo-terminal. NULL, an empty text, a
 *              missing device, a device in use or a file that is not a terminal fail.
 * @param baud, byteSize, parity, stopBits  As for OpenCom().
 *
 * @return 1 when the port is open and configured, else 0 with no port open. Before InitLib()
 *         it returns 0 and changes nothing. After a failure LastComError() tells why:
 *         KOLVANE_ERR_NO_DEVICE, KOLVANE_ERR_PERMISSION_DENIED, KOLVANE_ERR_IN_USE (another
 *         program holds the device), KOLVANE_ERR_NOT_SERIAL, KOLVANE_ERR_UNSUPPORTED_SETTING,
 *         KOLVANE_ERR_BAD_ARGUMENT (NULL or empty), KOLVANE_ERR_NOT_INITIALISED or, for anything
 *         else the system reports, KOLVANE_ERR_SYSTEM.
 */
KOLVANE_API int OpenComPath(const char* path, uint32_t baud, uint8_t byteSize, uint8_t parity,
                            uint8_t stopBits);

/**
 * Connects to a serial line behind a network serial server and makes it the library's port.
 *
 * The server must pass the line's bytes through unchanged in both directions: the raw TCP mode
 * of ser2net ("accepter: tcp,PORT" with a serialdev connector) and of serial device servers.
 * The line's baud rate, data bits, parity and stop bits are the server's settings.
 *
 * Everything else works as on a local port: frames, checks, the stored read and write
 * time-outs, and the bounded wait for written bytes to leave (here: to leave this machine's
 * socket). The connection is this process's alone; whether the server lets a second client onto
 * the same line is the server's setting (ser2net accepts one connection per line by default).
 *
 * A dropped connection fails, it never blocks: when the server closes the connection or it is
 * reset, every later read and write fails (ReadCom() and WriteCom() return 0, ReadComWithin()
 * -1), as when a USB adapter is pulled; a peer that vanishes silently is noticed within about
 * 5 s. A write that cannot leave within its time-out ends the connection, so that no half frame
 * reaches the line later. Writing to a closed connection never raises SIGPIPE.
 *
 * Steps: a port that is already open is closed first, even when the new connection then fails.
 * @p host is resolved with getaddrinfo() (no shell, no service names); each of its addresses is
 * tried in turn and may take up to 3 s to accept. Name resolution itself blocks for as long as
 * the system's resolver takes.
 *
 * @param host  Host name, IPv4 address or IPv6 address (without brackets), such as
 *              "127.0.0.1", "::1" or "serial-server.local". NULL or empty fails.
 * @param port  TCP port, 1 to 65535; 0 fails.
 *
 * A server that accepts the connection only to close it at once has no line to give: ser2net
 * does so, after sending "Port already in use", when its line has a client already. The
 * connection is watched for 100 ms after it is accepted, and such a close fails the open with
 * KOLVANE_ERR_SERVER_CLOSED (and errno EBUSY, as before LastComError() existed).
 *
 * @return 1 when connected, else 0 with no port open. Before InitLib() it returns 0 and changes
 *         nothing. After a failure LastComError() tells why: KOLVANE_ERR_HOST_UNKNOWN,
 *         KOLVANE_ERR_HOST_UNREACHABLE, KOLVANE_ERR_CONNECTION_REFUSED (nothing listens there),
 *         KOLVANE_ERR_TIMED_OUT (no address accepted within 3 s), KOLVANE_ERR_SERVER_CLOSED,
 *         KOLVANE_ERR_BAD_ARGUMENT (NULL or empty host, port 0), KOLVANE_ERR_NOT_INITIALISED or
 *         KOLVANE_ERR_SYSTEM. Of several addresses of one name, the reason is that of the
 *         address that came closest (refused, then timed out, then unreachable).
 */
KOLVANE_API int OpenComTcp(const char* host, uint16_t port);

/**
 * Closes the open port, if any.
 *
 * Discards received bytes not yet read (and any part of a failed write still queued), then
 * releases the device. Does nothing when no port is open.
 */
KOLVANE_API void CloseCom(void);

/**
 * Tells whether a port is open.
 *
 * @return 1 while a port is open, else 0.
 */
KOLVANE_API int IsOpenCom(void);

/**
 * Sets the five time-outs of the open port, in milliseconds.
 *
 * The values are kept and apply to every later OpenCom() and OpenComPath() as well. They mean:
 * - Read interval: the longest gap between two received bytes. It runs only once the first
 *   byte has arrived, so it never ends a read that has received nothing. 0: no interval limit.
 * - Read total: multiplier x 8 + constant, counted from the start of the read. Multiplier and
 *   constant both 0: no total limit (with no interval limit either, a read waits for all
 *   8 bytes).
 * - Interval 0xFFFFFFFF with multiplier and constant 0: a read returns at once with the bytes
 *   already received. Interval and multiplier 0xFFFFFFFF with a constant between 1 and
 *   0xFFFFFFFE: a read returns as soon as any byte is there, waiting at most the constant.
 * - Write total: multiplier x 8 + constant for an 8-byte write, including the wait until the
 *   bytes have left the port; both 0: no limit for the write itself, and at most one second
 *   for the bytes to leave.
 *
 * @param readInterval         Longest gap between two received bytes.
 * @param readTotalMultiplier  Read time per requested byte.
 * @param readTotalConstant    Fixed part of the read time.
 * @param writeTotalMultiplier Write time per byte.
 * @param writeTotalConstant   Fixed part of the write time.
 *
 * @return 1 when stored; 0 with nothing stored when no port is open (KOLVANE_ERR_NOT_OPEN) or
 *         before InitLib() (KOLVANE_ERR_NOT_INITIALISED).
 */
KOLVANE_API int SetTimeCont(uint32_t readInterval, uint32_t readTotalMultiplier,
                            uint32_t readTotalConstant, uint32_t writeTotalMultiplier,
                            uint32_t writeTotalConstant);

/**
 * Reads one 8-byte block from the open port, within the read time-outs.
 *
 * After the read, bytes that arrived beyond the block are discarded, so a late or extra answer
 * is never taken for the next one. Bytes of @p buffer beyond the count are left as they were.
 *
 * @param buffer  Receives up to 8 bytes; must hold 8.
 * @param count   Out: how many bytes arrived (0 to 8). Its value on entry is not used.
 *
 * @return 1 when the read worked, also when a time-out ended it with fewer than 8 bytes (check
 *         @p count); 0 when no port is open, before InitLib(), when the device failed (for
 *         example, it was unplugged: KOLVANE_ERR_PORT_LOST) or when a pointer is NULL.
 */
KOLVANE_API int ReadCom(uint8_t* buffer, uint32_t* count);

/**
 * Reads what arrives on the open port, up to @p size bytes, waiting at most @p timeoutMs.
 *
 * Made for callers that wait for an answer against a deadline of their own: unlike ReadCom()
 * it ignores the stored read time-outs, returns as soon as @p size bytes are in, and discards
 * nothing, so bytes beyond @p size stay for the next call. A @p timeoutMs of 0 takes only the
 * bytes already received, without waiting.
 *
 * @param buffer     Receives the bytes; must hold @p size bytes.
 * @param size       Most bytes to read.
 * @param timeoutMs  Longest wait in milliseconds, counted from the call.
 *
 * @return The number of bytes read (0 when the time ran out with nothing received); -1 when no
 *         port is open, before InitLib(), when @p buffer is NULL, or when the device failed (for
 *         example, it was unplugged: KOLVANE_ERR_PORT_LOST).
 */
KOLVANE_API int ReadComWithin(uint8_t* buffer, uint32_t size, uint32_t timeoutMs);

/**
 * Writes one 8-byte block to the open port and waits until it has left the port.
 *
 * The wait for the bytes to leave is bounded too: by the write time-out, or by one second when
 * writes have no time-out. So a line that cannot send (hardware flow control holding it, a
 * stuck adapter) fails the write instead of blocking the caller for ever.
 *
 * @param buffer  The 8 bytes to write.
 *
 * @return 1 when all 8 bytes were written within the write time-out and sent; 0 when no port is
 *         open, before InitLib(), when @p buffer is NULL, or when the write failed, timed out or
 *         could not leave the port in time (KOLVANE_ERR_TIMED_OUT; on a network line the
 *         connection is then gone). The part of a failed write still queued is discarded, so no
 *         half block reaches the line later. A device or connection that went away gives
 *         KOLVANE_ERR_PORT_LOST.
 */
KOLVANE_API int WriteCom(const uint8_t* buffer);

/** @} */

/**
 * @defgroup Frames Frames
 * @{
 */

/**
 * Builds one frame and writes it to the open port as WriteCom() does.
 *
 * @param address    Station address, byte 0 (255 reaches every drive).
 * @param code       Command code, byte 1.
 * @param word1      First data word, bytes 2 (high) and 3 (low).
 * @param word2      Second data word, bytes 4 (high) and 5 (low).
 * @param checkMode  0 for CRC-16/MODBUS, any other value for the XOR pair.
 *
 * @return 1 when the frame was written, else 0 (LastComError() tells why, as for WriteCom()).
 */
KOLVANE_API int SendData(uint8_t address, uint8_t code, uint16_t word1, uint16_t word2,
                         int16_t checkMode);

/**
 * Reads one answer frame as ReadCom() does and checks it.
 *
 * The frame is accepted when 8 bytes arrived and its bytes 6 and 7 equal the check computed
 * over bytes 0..5 with @p checkMode. The answer's address and code are not compared with
 * anything: the caller judges the contents. Whatever arrived (missing bytes count as zero), the
 * received and the computed check bytes are recorded for ParityCheck().
 *
 * @param address    Not used.
 * @param code       Not used.
 * @param word1      Out: the answer's first data word, only when the frame is accepted.
 * @param word2      Out: the answer's second data word, only when the frame is accepted.
 * @param checkMode  0 for CRC-16/MODBUS, any other value for the XOR pair.
 *
 * @return 1 when a frame was accepted; 0 on a read failure (as for ReadCom()), fewer than 8
 *         bytes (KOLVANE_ERR_TIMED_OUT), a wrong check (KOLVANE_ERR_BAD_CHECK), before InitLib(),
 *         or a NULL word pointer (then nothing is read or recorded). On 0 both words keep their
 *         values.
 */
KOLVANE_API int RecivedData(uint8_t address, uint8_t code, uint16_t* word1, uint16_t* word2,
                            int16_t checkMode);

/**
 * Tells whether the last RecivedData() found the received check bytes equal to the computed
 * ones. Only this separates a wrong check from a time-out, and only when bytes did arrive: a
 * read that received nothing leaves zeros, which match in XOR mode.
 *
 * @return 1 when they matched, also before any RecivedData() (the record starts as zeros);
 *         0 when they did not, or before InitLib().
 */
KOLVANE_API int ParityCheck(void);

/** @} */

/**
 * @defgroup Errors Why a call failed
 * @{
 *
 * Each call of a port or frame function (OpenCom(), OpenComPath(), OpenComTcp(), SetTimeCont(),
 * ReadCom(), ReadComWithin(), WriteCom(), SendData() and RecivedData()) leaves a record of how it
 * ended for the thread that made it: LastComError() gives a code to act on, LastComErrorMessage()
 * a line for a person. A call that succeeds clears the record (KOLVANE_OK and the empty text), so
 * the record always describes the thread's last such call. A read that ends by its time-out is a
 * success: ReadCom() returning 1 with fewer than 8 bytes and ReadComWithin() returning 0 clear
 * it; only RecivedData() fails on it (KOLVANE_ERR_TIMED_OUT).
 *
 * The other functions (InitLib(), ExitLib(), CloseCom(), IsOpenCom(), ParityCheck(), the text
 * and profile helpers, and these two) leave the record as it is, so a caller may close the port
 * or end the library before it asks why an open failed. Each thread has a record of its own: a
 * failure on one thread is never seen on another.
 *
 * The message names what failed (the device path, "COMn (path)" or "host:port"), then why; where
 * the system gave a reason, its text follows in parentheses, as in
 * "/dev/ttyUSB9: no such device (No such file or directory)". It is English and one line: control
 * characters from a path or host name are replaced by '?', and a long path is cut.
 */

/** Why the last port or frame call of the calling thread failed. */
typedef enum KolvaneError {
  /** The call succeeded (or no port or frame function was called yet on this thread). */
  KOLVANE_OK = 0,
  /** No such device: the path, or the device that COMn names, does not exist. */
  KOLVANE_ERR_NO_DEVICE = 1,
  /** The user may not open the device; usually not a member of its group (dialout). */
  KOLVANE_ERR_PERMISSION_DENIED = 2,
  /** Another program holds the device (its lock or exclusive use), or this process does
      through another descriptor. */
  KOLVANE_ERR_IN_USE = 3,
  /** The path names something that is not a terminal device (a file, a folder, /dev/null). */
  KOLVANE_ERR_NOT_SERIAL = 4,
  /** The device does not take the baud rate, data bits, parity or stop bits asked for. */
  KOLVANE_ERR_UNSUPPORTED_SETTING = 5,
  /** The host name does not resolve (or the resolver could not be asked). */
  KOLVANE_ERR_HOST_UNKNOWN = 6,
  /** No route to the host: the network is down or unreachable from this machine. */
  KOLVANE_ERR_HOST_UNREACHABLE = 7,
  /** The host refused the connection: no server listens on that TCP port. */
  KOLVANE_ERR_CONNECTION_REFUSED = 8,
  /** The server accepted the connection and closed it at once: its line has a client already
      (ser2net says "Port already in use"). */
  KOLVANE_ERR_SERVER_CLOSED = 9,
  /** Nothing in time: a host that did not accept within 3 s; a write whose bytes could not
      leave within the write time-out; RecivedData() with fewer than 8 bytes. */
  KOLVANE_ERR_TIMED_OUT = 10,
  /** The open port failed: the device was unplugged or hung up, or the server closed or reset
      the connection. Every later read and write fails too, until the port is opened again. */
  KOLVANE_ERR_PORT_LOST = 11,
  /** RecivedData(): 8 bytes came, but their check bytes are wrong. */
  KOLVANE_ERR_BAD_CHECK = 12,
  /** No port is open. */
  KOLVANE_ERR_NOT_OPEN = 13,
  /** InitLib() has not been called, or ExitLib() has. */
  KOLVANE_ERR_NOT_INITIALISED = 14,
  /** A NULL pointer, an empty path or host, a port number below 1 or a TCP port 0. */
  KOLVANE_ERR_BAD_ARGUMENT = 15,
  /** Any other failure; the message carries the system's text. */
  KOLVANE_ERR_SYSTEM = 16
} KolvaneError;

/**
 * Tells why the calling thread's last port or frame call failed.
 *
 * @return The reason, or KOLVANE_OK when that call succeeded (see @ref Errors for which calls
 *         count).
 */
KOLVANE_API KolvaneError LastComError(void);

/**
 * Describes the calling thread's last failed port or frame call for a person.
 *
 * @return A zero-terminated English line (at most 511 bytes), the empty text when that call
 *         succeeded; never NULL. It belongs to the library and stays valid, unchanged, until the
 *         same thread's next port or frame call. Do not free it.
 */
KOLVANE_API const char* LastComErrorMessage(void);

/** @} */

/**
 * @defgroup Text Text and profile helpers
 * @{
 */

/**
 * Cuts a stored line into fields separated by one blank, one field per call.
 *
 * - @p text not empty, @p field 0: stores @p text without its leading white space as the line
 *   and hands it back in @p text.
 * - @p text empty: hands back the next field of the line and removes it from the line. Two
 *   blanks in a row give an empty field; a used-up line gives the empty text.
 * - @p text not empty, @p field 1 or more: @p text is not used; takes @p field fields off the
 *   line and hands back the last one. @p field below 0: hands back the empty text and leaves the
 *   line alone.
 *
 * @param text   In/out, zero-terminated. It must have room for the stored line and its
 *               terminator: a result is never longer than that. NULL does nothing.
 * @param field  See above.
 */
KOLVANE_API void ReadSpaceTxt(char* text, int16_t field);

/**
 * Cuts a stored line into fields separated by commas, one field per call.
 *
 * Works as ReadSpaceTxt() with "," as the delimiter and its own stored line, plus one rule:
 * when the line is longer than two characters, starts with a double quote and holds a second
 * one, the next field is the text between the two quotes, commas included, and the line goes on
 * from the second character after the closing quote. So the line "x,y",z gives x,y and then z.
 *
 * @param text   In/out, as for ReadSpaceTxt().
 * @param field  As for ReadSpaceTxt().
 */
KOLVANE_API void ReadCommaTxt(char* text, int16_t field);

/**
 * Looks up a key in one of four .dai profile (INI) files.
 *
 * The file is the directory text given to SetPath() followed directly by the file name:
 * selector 0 "Message.dai" and 3 "SysConfig.dai" in the first directory, 1 "Monitor.dai" and
 * 2 "IOConfig.dai" in the second. Section and key names compare without regard to ASCII case,
 * the first match wins, and the value is trimmed of blanks and of one pair of surrounding quotes.
 *
 * @param result        In: the section name, zero-terminated. Out: the key's value, or the
 *                      empty text when the file, the section or the key is missing. Must hold
 *                      512 bytes; a longer value is cut to 511 bytes (at a UTF-8 character
 *                      boundary) and terminated. NULL does nothing.
 * @param key           The key name. NULL gives the empty text.
 * @param fileSelector  0 to 3 as above; any other value gives the empty text.
 */
KOLVANE_API void Translate(char* result, const char* key, int16_t fileSelector);

/**
 * Sets the directories of the .dai files read by Translate().
 *
 * The texts are used as prefixes, so each must end with a path separator ("/opt/drive/").
 * Empty texts (the start-up state) name files relative to the current directory.
 *
 * @param firstDirectory   Directory of Message.dai and SysConfig.dai; NULL counts as empty.
 * @param secondDirectory  Directory of Monitor.dai and IOConfig.dai; NULL counts as empty.
 */
KOLVANE_API void SetPath(const char* firstDirectory, const char* secondDirectory);

/** @} */

#ifdef __cplusplus
}
#endif

#endif /* KOLVANE_H */
