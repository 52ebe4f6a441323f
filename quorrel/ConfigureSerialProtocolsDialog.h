#pragma once
#include <cstdint>
#include "platform/ui/Dialog.h"

// The modal dialog "Configure Serial Protocols": the camera address (multidrop id), serial
// protocol, pass-through expect-responses, baud rate, line mode and terminators. What it offers
// depends on the camera model type; OK is disabled while a choice is missing, and refuses an
// address outside 1 to 255 (one byte, as Pelco-D and Cohu carry it) with a box that says so.
class ZRN_ConfigureSerialProtocolsDialog : public ZRN_Dialog {
public:
    static constexpr int32_t ZRN_TEMPLATE = 256;
    // The model whose serial line mode can be chosen and whose address is fixed.
    static constexpr int32_t ZRN_MODEL_ENCODER = 10;
    static constexpr int32_t ZRN_PROTOCOL_PASS_THROUGH = 13;
    static constexpr uint32_t ZRN_MAX_ADDRESS = 16384;
    enum : int32_t {
        ZRN_ID_ADDRESS_LABEL = 1153,
        ZRN_ID_ADDRESS = 1324,
        ZRN_ID_PROTOCOL = 1148,
        ZRN_ID_EXPECT_RESPONSE = 1307,
        ZRN_ID_BAUD_RATE = 1151,
        ZRN_ID_MODE_LABEL = 1152,
        ZRN_ID_MODE = 1181,
        ZRN_ID_TERMINATOR = 1184,
    };

    explicit ZRN_ConfigureSerialProtocolsDialog(QWidget* parent = nullptr);

    bool OnInitDialog() override;
    void OnOK() override;

    // Exchange fields.
    int32_t m_modelType = -1;
    int32_t m_serialProtocol = -1;
    int32_t m_baudRate = 0;
    int32_t m_serialMode = -1;
    bool m_rxTerm = true;
    bool m_txTerm = true;
    bool m_expectResponse = false;
    uint32_t m_cameraAddress = 1;

private:
    void OnProtocolChange();
    void UpdateOkButton();
    bool CombosSelected() const;
};
