#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The "Configure" page: every option of the encoder, the decoder and the
// converter. The jobs read these controls at the moment of use.
class ConfigurePage : public QWidget {
    Q_OBJECT
public:
    explicit ConfigurePage(QWidget *parent = nullptr);

    // Encoder group.
    QComboBox *Codec;
    QComboBox *Mode;
    QComboBox *Bitrate;
    QComboBox *Layer;
    QComboBox *EncPrio;
    QCheckBox *deletesource;
    QCheckBox *EncAOW;
    QCheckBox *leavesource;
    QLabel *encout;
    QPushButton *encgetdir;
    // Decoder group.
    QComboBox *DecPrio;
    QComboBox *DecOpF;
    QCheckBox *DecAOW;
    QLabel *decout;
    QPushButton *decgetdir;
    // Converter group.
    QLabel *convtmpdir;
    QPushButton *convtmpbtn;
    QLabel *convout;
    QPushButton *convoutbtn;
    // Batch group: how many files a batch works on at once (1 to the number
    // of processor cores).
    QSpinBox *FilesAtOnce;

    // Rebuilds the mode, layer and bitrate boxes for the codec shown; a text
    // that equals no codec entry changes nothing.
    void onCodecChange();
    // Text typed into the priority box selects the item it equals, ignoring
    // case; a text that equals no item selects nothing.
    void onEncoderPriorityTyped(const QString &text);
    // The encoder output directory's "Choose" button is enabled exactly when
    // "Leave in soure dir." is unchecked.
    void onLeaveInSourceClick();

    void onChooseEncoderOutput();
    void onChooseDecoderOutput();
    void onChooseConverterTemporary();
    void onChooseConverterOutput();

private:
    void chooseInto(QLabel *label);
};
