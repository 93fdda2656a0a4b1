// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ".msg" reader: TOxMessage owns the property tree of one message and answers subject,
// date and sender; TOxMSGFile fills the tree from an Outlook message file (a compound file of
// MS-CFB laid out as MS-OXMSG describes) through our own compound-file reader, with the values
// the accessors read. The whole tree through libgsf (TOxMSGTreeFile, msgfile/tree/) is kept for
// tests, fuzz targets, benchmarks and tools, which check this reader against it.
//
// The accessors, with the tags they read in order:
//   GetSubject        PR_SUBJECT_W, PR_SUBJECT_A, PR_CONVERSATION_TOPIC_A
//   GetSenderAddress  PR_SENT_REPRESENTING_EMAIL_ADDRESS_A, then _W, as stored (for the
//                     address type "EX" an X.500 name)
//   GetSenderName     PR_SENT_REPRESENTING_NAME_A, then _W (its first U+0000 removed), combined
//                     with the address as  GetNormalizedName(name) <address>; the name or the
//                     address alone when the other is empty
//   GetMessageDate    PR_CLIENT_SUBMIT_TIME, PR_ORIGINAL_SUBMIT_TIME, PR_MESSAGE_DELIVERY_TIME,
//                     PR_ORIGINAL_DELIVERY_TIME, PR_PROVIDER_SUBMIT_TIME,
//                     PR_LAST_MODIFICATION_TIME, PR_CREATION_TIME, PR_DEFERRED_DELIVERY_TIME:
//                     the first of them the message itself has decides, even when its time
//                     could not be converted (then 0)
// On the main collection the text getters look only at its own items (the value streams); on
// any other collection also below. Missing properties give empty texts and the date 0; the
// getters never raise.

#include "compound/CompoundDirectory.h"
#include "msgfile/MSGProperty.h"
#include "msgfile/MsgStream.h"

#include <QString>
#include <functional>
#include <memory>

namespace kavio::msgfile {

class TOxMessage {
 public:
  TOxMessage();
  virtual ~TOxMessage();
  TOxMessage(const TOxMessage&) = delete;
  TOxMessage& operator=(const TOxMessage&) = delete;

  // Empties the collection.
  virtual void ClearInternalLists();
  // The base operations only empty the collection; LoadFromFile first raises
  // "File <path> is not found." for a file that does not exist.
  virtual void LoadFromStream(TStream& AStream);
  virtual void LoadFromFile(const QString& AFileName);

  TMSGProperties& Properties() { return FProperties; }
  const TMSGProperties& Properties() const { return FProperties; }

  QString GetSubject() const { return FProperties.GetSubject(); }
  QString GetSenderAddress() const { return FProperties.GetSenderAddress(); }
  QString GetSenderName() const { return FProperties.GetSenderName(); }
  platform::TDateTime GetMessageDate() const { return FProperties.GetMessageDate(); }
  // The instant of GetMessageDate's time; invalid when there is none.
  QDateTime GetMessageInstant() const { return FProperties.GetMessageInstant(); }
  // The sender's display name alone (the first step of GetSenderName).
  QString GetSenderDisplayName() const { return FProperties.GetSenderDisplayName(); }
  // The sender's Internet address: for the address type "EX" the SMTP address
  // (PR_SENT_REPRESENTING_SMTP_ADDRESS, then PR_SENDER_SMTP_ADDRESS) when the message has one,
  // otherwise GetSenderAddress.
  QString GetSenderInternetAddress() const { return FProperties.GetSenderInternetAddress(); }
  void GetSenderNameAndAddress(QString& AName, QString& AAddress) const {
    FProperties.GetSenderNameAndAddress(AName, AAddress);
  }
  // The first To recipient (see TMSGProperties::GetFirstRecipient).
  std::optional<mime::TMailAddress> GetFirstRecipient() const { return FProperties.GetFirstRecipient(); }

 protected:
  // The first step of every LoadFromFile: raises "File <path> is not found." for a file that
  // does not exist, then empties the collection.
  void BeginLoadFromFile(const QString& AFileName);

 private:
  TMSGProperties FProperties;
};

// A replacement of the built-in compressed-RTF decoder: AStream stands at the value's first
// byte, AValueSize is its size; the handler sets AResult.
using TMSGDecompressRTFEvent =
    std::function<void(TMSGProperty& ASender, TStream& AStream, int32_t AValueSize, QString& AResult)>;

class TOxMSGFile : public TOxMessage {
 public:
  TMSGDecompressRTFEvent OnDecompressRTF;

  // Loads the asked values (see LoadAskedValuesFromBytes) of a ".msg" file from AStream, from
  // its current position to its end, read into a private copy; AStream is only read. Raises
  // TMsgError when the data is no compound file (the collection stays empty) or one of these
  // elements cannot be read.
  void LoadFromStream(TStream& AStream) override;
  // The same from a file; raises "File <path> is not valid file (compound storage)" for a
  // file that is no compound file.
  void LoadFromFile(const QString& AFileName) override;
  // Loads only what the accessors read (AskedValueTags): the message's own property stream and
  // its value streams of those tags, found and read through compound::TCompoundDirectory; of the
  // recipients only the storages up to the first To recipient (at most MaxRecipientsRead), with
  // their property streams and the value streams of RecipientValueTags; nothing of attachments
  // or embedded messages, no other value. A recipient that cannot be read is left without the
  // values that failed (as the whole-tree load leaves a value it cannot read). The accessors
  // answer as after a load of the whole tree, the collection holds just these items. Raises
  // TMsgError when the data is no compound file or one of these elements cannot be read. The
  // descriptor stays open and its offset is not moved; nothing is read from it afterwards.
  void LoadAskedValuesFromDescriptor(int AFd);
  // The same from bytes in memory (shared, not copied).
  void LoadAskedValuesFromBytes(const QByteArray& ABytes);

  // Whether every character is a hexadecimal digit (true for an empty text).
  static bool IsDigit(QStringView AText);

 protected:
  // The rest of AStream from its position, for a load from bytes; raises TMsgError when it
  // cannot be held.
  static QByteArray ReadRest(TStream& AStream);
  // Reads a property stream into the sub-items of its item (AProps); AAskedOnly: only the
  // entries of AskedValueTags.
  void ReadPropertyStream(TStream& AStream, TMSGProperties& AProps, bool AAskedOnly = false);

 private:
  void LoadAskedValues(const compound::TCompoundDirectory& ADirectory);
  // The property stream and the asked value streams of the recipient storage AStorage into
  // AProps; whether it is a To recipient that names someone.
  bool LoadRecipient(const compound::TCompoundDirectory& ADirectory, uint32_t AStorage, TMSGProperties& AProps);
};

}  // namespace kavio::msgfile
