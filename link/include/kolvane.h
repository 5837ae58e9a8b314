/*
 * kolvane.h - the QLX serial link library (libkolvane.so).
 *
 * One serial port per process, moving fixed 8-byte frames to and from servo drives.
 * All "int" results are 1 for success (or true) and 0 for failure (or false).
 * Declarations only for now; each export is documented where it is implemented.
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

KOLVANE_API void InitLib(void);
KOLVANE_API void ExitLib(void);

KOLVANE_API int OpenCom(int port, uint32_t baud, uint8_t byteSize, uint8_t parity, uint8_t stopBits);
KOLVANE_API int OpenComPath(const char *path, uint32_t baud, uint8_t byteSize, uint8_t parity,
                            uint8_t stopBits);
KOLVANE_API void CloseCom(void);
KOLVANE_API int IsOpenCom(void);
KOLVANE_API int SetTimeCont(uint32_t readInterval, uint32_t readTotalMultiplier,
                            uint32_t readTotalConstant, uint32_t writeTotalMultiplier,
                            uint32_t writeTotalConstant);
KOLVANE_API int ReadCom(uint8_t *buffer, uint32_t *count);
KOLVANE_API int WriteCom(const uint8_t *buffer);

KOLVANE_API int SendData(uint8_t address, uint8_t code, uint16_t word1, uint16_t word2,
                         int16_t checkMode);
KOLVANE_API int RecivedData(uint8_t address, uint8_t code, uint16_t *word1, uint16_t *word2,
                            int16_t checkMode);
KOLVANE_API int ParityCheck(void);

KOLVANE_API void ReadSpaceTxt(char *text, int16_t field);
KOLVANE_API void ReadCommaTxt(char *text, int16_t field);
KOLVANE_API void Translate(char *result, const char *key, int16_t fileSelector);
KOLVANE_API void SetPath(const char *firstDirectory, const char *secondDirectory);

#ifdef __cplusplus
}
#endif

#endif /* KOLVANE_H */
