// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// MAPI property tags the reader knows (identifier in the high 16 bits, type in the low 16;
// names and numbers as MS-OXPROPS gives them), and the marker tags of the storage walk.

#include <cstdint>

namespace kavio::msgfile {

inline constexpr uint16_t PT_UNSPECIFIED = 0x0000;
inline constexpr uint16_t PT_SHORT = 0x0002;
inline constexpr uint16_t PT_LONG = 0x0003;
inline constexpr uint16_t PT_FLOAT = 0x0004;
inline constexpr uint16_t PT_DOUBLE = 0x0005;
inline constexpr uint16_t PT_CURRENCY = 0x0006;
inline constexpr uint16_t PT_APPTIME = 0x0007;
inline constexpr uint16_t PT_ERROR = 0x000A;
inline constexpr uint16_t PT_BOOLEAN = 0x000B;
inline constexpr uint16_t PT_OBJECT = 0x000D;
inline constexpr uint16_t PT_I8 = 0x0014;
inline constexpr uint16_t PT_STRING8 = 0x001E;
inline constexpr uint16_t PT_UNICODE = 0x001F;
inline constexpr uint16_t PT_SYSTIME = 0x0040;
inline constexpr uint16_t PT_CLSID = 0x0048;
inline constexpr uint16_t PT_BINARY = 0x0102;
inline constexpr uint16_t PT_MV_STRING8 = 0x101E;
inline constexpr uint16_t PT_MV_UNICODE = 0x101F;

constexpr uint32_t MakeTag(uint16_t AId, uint16_t AType) { return (uint32_t(AId) << 16) | AType; }
constexpr uint16_t GetPureTag(uint32_t ATag) { return static_cast<uint16_t>(ATag >> 16); }
constexpr uint16_t GetPropertyType(uint32_t ATag) { return static_cast<uint16_t>(ATag & 0xFFFF); }

// Marker tags the walk gives to storages; no MAPI property has them.
inline constexpr uint32_t TAG_NAMEID_STORAGE = 0x00010000;
inline constexpr uint32_t TAG_RECIPIENT_STORAGE = 0x0C000000;
inline constexpr uint32_t TAG_ATTACHMENT_STORAGE = 0x37000000;

inline constexpr uint32_t PR_ATTACH_DATA_OBJ = 0x3701000D;
inline constexpr uint32_t PR_BODY_W = 0x1000001F;
inline constexpr uint32_t PR_BODY_A = 0x1000001E;
inline constexpr uint32_t PR_RTF_COMPRESSED = 0x10090102;
inline constexpr uint32_t PR_BODY_HTML = 0x1013001E;

inline constexpr uint32_t PR_SUBJECT_W = 0x0037001F;
inline constexpr uint32_t PR_SUBJECT_A = 0x0037001E;
inline constexpr uint32_t PR_CONVERSATION_TOPIC_A = 0x0070001E;
inline constexpr uint32_t PR_SENT_REPRESENTING_EMAIL_ADDRESS_A = 0x0065001E;
inline constexpr uint32_t PR_SENT_REPRESENTING_EMAIL_ADDRESS_W = 0x0065001F;
inline constexpr uint32_t PR_SENT_REPRESENTING_NAME_A = 0x0042001E;
inline constexpr uint32_t PR_SENT_REPRESENTING_NAME_W = 0x0042001F;
inline constexpr uint32_t PR_SENT_REPRESENTING_ADDRTYPE_A = 0x0064001E;
inline constexpr uint32_t PR_SENT_REPRESENTING_ADDRTYPE_W = 0x0064001F;
inline constexpr uint32_t PR_SENT_REPRESENTING_SMTP_ADDRESS_W = 0x5D02001F;
inline constexpr uint32_t PR_SENT_REPRESENTING_SMTP_ADDRESS_A = 0x5D02001E;
inline constexpr uint32_t PR_SENDER_SMTP_ADDRESS_W = 0x5D01001F;
inline constexpr uint32_t PR_SENDER_SMTP_ADDRESS_A = 0x5D01001E;

inline constexpr uint32_t PR_SENDER_NAME_W = 0x0C1A001F;
inline constexpr uint32_t PR_SENDER_NAME_A = 0x0C1A001E;
inline constexpr uint32_t PR_SENDER_ADDRTYPE_W = 0x0C1E001F;
inline constexpr uint32_t PR_SENDER_ADDRTYPE_A = 0x0C1E001E;
inline constexpr uint32_t PR_SENDER_EMAIL_ADDRESS_W = 0x0C1F001F;
inline constexpr uint32_t PR_SENDER_EMAIL_ADDRESS_A = 0x0C1F001E;
inline constexpr uint32_t PR_TRANSPORT_MESSAGE_HEADERS_W = 0x007D001F;
inline constexpr uint32_t PR_TRANSPORT_MESSAGE_HEADERS_A = 0x007D001E;

inline constexpr uint32_t PR_CLIENT_SUBMIT_TIME = 0x00390040;
inline constexpr uint32_t PR_ORIGINAL_SUBMIT_TIME = 0x004E0040;
inline constexpr uint32_t PR_MESSAGE_DELIVERY_TIME = 0x0E060040;
inline constexpr uint32_t PR_ORIGINAL_DELIVERY_TIME = 0x00550040;
inline constexpr uint32_t PR_PROVIDER_SUBMIT_TIME = 0x00480040;
inline constexpr uint32_t PR_LAST_MODIFICATION_TIME = 0x30080040;
inline constexpr uint32_t PR_CREATION_TIME = 0x30070040;
inline constexpr uint32_t PR_DEFERRED_DELIVERY_TIME = 0x000F0040;

// The recipients (MS-OXMSG 2.2.1; MS-OXOMSG 2.2.3): the display names of the To recipients on
// the message, and in each recipient storage its type and its name and addresses.
inline constexpr uint32_t PR_DISPLAY_TO_W = 0x0E04001F;
inline constexpr uint32_t PR_DISPLAY_TO_A = 0x0E04001E;
inline constexpr uint32_t PR_RECIPIENT_TYPE = 0x0C150003;
inline constexpr int32_t RecipientTypeTo = 1;
inline constexpr uint32_t PR_DISPLAY_NAME_W = 0x3001001F;
inline constexpr uint32_t PR_DISPLAY_NAME_A = 0x3001001E;
inline constexpr uint32_t PR_ADDRTYPE_W = 0x3002001F;
inline constexpr uint32_t PR_ADDRTYPE_A = 0x3002001E;
inline constexpr uint32_t PR_EMAIL_ADDRESS_W = 0x3003001F;
inline constexpr uint32_t PR_EMAIL_ADDRESS_A = 0x3003001E;
inline constexpr uint32_t PR_SMTP_ADDRESS_W = 0x39FE001F;
inline constexpr uint32_t PR_SMTP_ADDRESS_A = 0x39FE001E;

// The value streams of a recipient storage that the recipient accessor reads.
inline constexpr uint32_t RecipientValueTags[] = {PR_DISPLAY_NAME_W, PR_DISPLAY_NAME_A,  PR_ADDRTYPE_W,
                                                  PR_ADDRTYPE_A,     PR_EMAIL_ADDRESS_W, PR_EMAIL_ADDRESS_A,
                                                  PR_SMTP_ADDRESS_W, PR_SMTP_ADDRESS_A};
// How many recipient storages the accessor looks at for the first To recipient: a message to
// thousands costs no more than one to a few.
inline constexpr int MaxRecipientsRead = 16;

constexpr bool IsRecipientValueTag(uint32_t ATag) {
  for (const uint32_t tag : RecipientValueTags)
    if (tag == ATag) return true;
  return false;
}

inline constexpr uint32_t PR_MESSAGE_CODEPAGE = 0x3FFD0003;
inline constexpr uint32_t PR_MESSAGE_LOCALE_ID = 0x3FF10003;
inline constexpr uint32_t PR_INTERNET_CPID = 0x3FDE0003;

// The time properties in the order the message date is taken from them.
inline constexpr uint32_t MessageDateTags[] = {
    PR_CLIENT_SUBMIT_TIME,   PR_ORIGINAL_SUBMIT_TIME,   PR_MESSAGE_DELIVERY_TIME, PR_ORIGINAL_DELIVERY_TIME,
    PR_PROVIDER_SUBMIT_TIME, PR_LAST_MODIFICATION_TIME, PR_CREATION_TIME,         PR_DEFERRED_DELIVERY_TIME};

// The properties of the message itself that the accessors read (subject, senders, times, code
// pages). Times and code pages normally stand in the property stream; where one is stored as a
// value stream instead, the accessors take that stream first. A load must be able to read the
// value streams of these tags and the property stream.
inline constexpr uint32_t AskedValueTags[] = {
    PR_SUBJECT_W,
    PR_SUBJECT_A,
    PR_CONVERSATION_TOPIC_A,
    PR_SENT_REPRESENTING_NAME_W,
    PR_SENT_REPRESENTING_NAME_A,
    PR_SENT_REPRESENTING_EMAIL_ADDRESS_W,
    PR_SENT_REPRESENTING_EMAIL_ADDRESS_A,
    PR_SENT_REPRESENTING_ADDRTYPE_W,
    PR_SENT_REPRESENTING_ADDRTYPE_A,
    PR_SENT_REPRESENTING_SMTP_ADDRESS_W,
    PR_SENT_REPRESENTING_SMTP_ADDRESS_A,
    PR_SENDER_NAME_W,
    PR_SENDER_NAME_A,
    PR_SENDER_EMAIL_ADDRESS_W,
    PR_SENDER_EMAIL_ADDRESS_A,
    PR_SENDER_ADDRTYPE_W,
    PR_SENDER_ADDRTYPE_A,
    PR_SENDER_SMTP_ADDRESS_W,
    PR_SENDER_SMTP_ADDRESS_A,
    PR_TRANSPORT_MESSAGE_HEADERS_W,
    PR_TRANSPORT_MESSAGE_HEADERS_A,
    PR_DISPLAY_TO_W,
    PR_DISPLAY_TO_A,
    PR_CLIENT_SUBMIT_TIME,
    PR_ORIGINAL_SUBMIT_TIME,
    PR_MESSAGE_DELIVERY_TIME,
    PR_ORIGINAL_DELIVERY_TIME,
    PR_PROVIDER_SUBMIT_TIME,
    PR_LAST_MODIFICATION_TIME,
    PR_CREATION_TIME,
    PR_DEFERRED_DELIVERY_TIME,
    PR_MESSAGE_CODEPAGE,
    PR_MESSAGE_LOCALE_ID,
    PR_INTERNET_CPID,
};

constexpr bool IsAskedValueTag(uint32_t ATag) {
  for (const uint32_t tag : AskedValueTags)
    if (tag == ATag) return true;
  return false;
}

}  // namespace kavio::msgfile
