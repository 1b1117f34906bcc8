/* A C99 program that uses an installed libcurvehash the way its users do:
 * the published digests of the empty message at all four lengths and of
 * "abc", then a 2051-bit message fed in uneven pieces that end in a partial
 * byte, and the same message as two ranges hashed apart and merged. Prints
 * one line per check and exits 0 only when all agree. */
#include <stdio.h>
#include <string.h>

#include <curvehash.h>

static int failures = 0;

static void toHex(const unsigned char *bytes, size_t count, char *hex) {
    static const char digits[] = "0123456789ABCDEF";
    size_t i;
    for (i = 0; i < count; ++i) {
        hex[2 * i] = digits[bytes[i] >> 4];
        hex[2 * i + 1] = digits[bytes[i] & 15];
    }
    hex[2 * count] = '\0';
}

static void expect(const char *what, int result, const unsigned char *digest, unsigned digestBits,
                   const char *expected) {
    char hex[2 * CURVEHASH_MAX_DIGEST_BYTES + 1];
    if (result != CURVEHASH_OK) {
        printf("%s: result %d\n", what, result);
        ++failures;
        return;
    }
    toHex(digest, digestBits / 8, hex);
    if (strcmp(hex, expected) != 0) {
        printf("%s: %s, expected %s\n", what, hex, expected);
        ++failures;
        return;
    }
    printf("%s: OK\n", what);
}

struct Example {
    unsigned digestBits;
    const char *message;
    const char *digest;
};

static const struct Example examples[] = {
    {224, "", "C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4"},
    {256, "", "AC160817C86A6DBA2030177D298A1104EF3D575466D6B3DDF306F94EBE96CFA4"},
    {384, "",
     "BD946B4998EBC6C45F55F4E575B1A5E167803F4995125BFF881C27359351377BD323B7CE42D62C1C8173D465C554DA34"},
    {512, "",
     "757AB7847F7A720FA639B6E8CBA29EB135C2A9586DC8BC8B99CD5444AA69113D5112147ED12C1E7BB8C9FDEDFC0BA560"
     "312C6E15E40B901A53881F3CDCFE4156"},
    {224, "abc", "1E77CBA613E3FFC0559FBD9F05656CB194EFADA12E4E6838C4E8EC72"},
    {384, "abc",
     "1DFE0173491DA4EB9DD6D07AD232BC8A53C4E3950A230AC99E4F8FD8292BE92194B13942B8DAE3E279D6B7255D6BC623"},
};

/* The 2051-bit message, bytes (7 i + 3) mod 256, hashed by the OpenSSL
 * composition of the curve hash in the source tree's tests. */
static const struct Example oddLength[] = {
    {224, NULL, "9445838DCDB832374AF40171A4A689FD6A6B28B64B7EFD51FC69BC67"},
    {256, NULL, "92AF05299445838DCDB832374AF40171A4A689FD6A6B28B64B7EFD51FC69BC67"},
    {384, NULL,
     "223648C994FC55CDE143CCC89F6230FF03B9216D7B832AD8C7F8EE51A27140EE987FEBB76FB0832C5130D2FF6FF5BA08"},
    {512, NULL,
     "E3844B27E08B0D6C200AC331865182003FFA6FFB49F231085DDC8138C71EBEBBE2FD009FE5BEA8472466D5BE2D11E53A0F"
     "5C57F98B157E4143997476A0652958"},
};

/* Whole-byte pieces of the first 256 bytes; the last piece is 3 bits. */
static const size_t pieces[] = {1, 16, 23, 100, 116};

static int hashInPieces(unsigned digestBits, const unsigned char *message, unsigned char *digest) {
    static curvehash_state state; /* 64 KiB: kept off the stack */
    size_t offset = 0, i;
    int result = curvehash_init(&state, digestBits);
    for (i = 0; result == CURVEHASH_OK && i < sizeof pieces / sizeof pieces[0]; ++i) {
        result = curvehash_update(&state, message + offset, pieces[i]);
        offset += pieces[i];
    }
    if (result == CURVEHASH_OK) result = curvehash_update_bits(&state, message + offset, 3);
    if (result == CURVEHASH_OK) result = curvehash_final(&state, digest);
    return result;
}

/* Bytes 96 to 191 and 0 to 95 as ranges of their own (96 bytes are whole
 * blocks at every digest length), merged, then resumed with the rest. */
static int hashInRanges(unsigned digestBits, const unsigned char *message, unsigned char *digest) {
    static curvehash_state state;
    const size_t rangeBytes = 96, blockBytes = digestBits == 384 ? 24 : digestBits == 512 ? 32 : 16;
    curvehash_partial merged, first;
    int result = curvehash_partial_init(&state, digestBits, rangeBytes / blockBytes);
    if (result == CURVEHASH_OK) result = curvehash_update(&state, message + rangeBytes, rangeBytes);
    if (result == CURVEHASH_OK) result = curvehash_partial_final(&state, &merged);
    if (result == CURVEHASH_OK) result = curvehash_partial_init(&state, digestBits, 0);
    if (result == CURVEHASH_OK) result = curvehash_update(&state, message, rangeBytes);
    if (result == CURVEHASH_OK) result = curvehash_partial_final(&state, &first);
    if (result == CURVEHASH_OK) result = curvehash_partial_merge(&merged, &first);
    if (result == CURVEHASH_OK) result = curvehash_resume(&state, &merged);
    if (result == CURVEHASH_OK) result = curvehash_update(&state, message + 2 * rangeBytes, 256 - 2 * rangeBytes);
    if (result == CURVEHASH_OK) result = curvehash_update_bits(&state, message + 256, 3);
    if (result == CURVEHASH_OK) result = curvehash_final(&state, digest);
    return result;
}

int main(void) {
    unsigned char digest[CURVEHASH_MAX_DIGEST_BYTES];
    unsigned char message[257];
    char what[64];
    size_t i;

    if (strcmp(curvehash_version(), CURVEHASH_VERSION_STRING) != 0) {
        printf("library version %s, header version %s\n", curvehash_version(), CURVEHASH_VERSION_STRING);
        ++failures;
    }
    if (curvehash_hash(255, "", 0, digest) != CURVEHASH_BAD_LENGTH) {
        printf("a 255-bit digest was not refused\n");
        ++failures;
    }

    for (i = 0; i < sizeof examples / sizeof examples[0]; ++i) {
        const struct Example *e = &examples[i];
        sprintf(what, "%u-bit digest of \"%s\"", e->digestBits, e->message);
        expect(what, curvehash_hash(e->digestBits, e->message, strlen(e->message), digest), digest,
               e->digestBits, e->digest);
    }

    for (i = 0; i < sizeof message; ++i) message[i] = (unsigned char)((7 * i + 3) % 256);
    for (i = 0; i < sizeof oddLength / sizeof oddLength[0]; ++i) {
        const struct Example *e = &oddLength[i];
        sprintf(what, "%u-bit digest of 2051 bits in pieces", e->digestBits);
        expect(what, hashInPieces(e->digestBits, message, digest), digest, e->digestBits, e->digest);
        sprintf(what, "%u-bit digest of 2051 bits in merged ranges", e->digestBits);
        expect(what, hashInRanges(e->digestBits, message, digest), digest, e->digestBits, e->digest);
    }
    return failures == 0 ? 0 : 1;
}
