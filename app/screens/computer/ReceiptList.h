#pragma once

#include "models/ComputerRecords.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStringList>
#include <memory>
#include <vector>

// The receipts of the terminal, oldest first, with the texts their rows draw made once.
class ReceiptModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        CommandRole = Qt::UserRole + 1, // "$ " and the command
        ResultRole,                     // the result line
        StdoutRole,                     // the standard output as shown (empty when blank)
        StderrRole,                     // the error output as shown (empty when blank)
        FailedRole,                     // the exit code is not 0
        FromUserRole,                   // the user ran it
    };

    // One receipt with the texts its height needs; the output lines hold no control characters
    // or tabs. A row is made the first time it is read (drawn, sized or asked for), and its result
    // line only when drawn: few of thousands of rows are ever seen.
    struct Row {
        Receipt receipt;
        QString command;
        QStringList out;
        QStringList err;
    };

    explicit ReceiptModel(QObject* parent = nullptr);

    void setReceipts(const QList<Receipt>& receipts);
    void append(const Receipt& receipt);
    const Row& rowAt(int row) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<Receipt> m_receipts;
    mutable std::vector<std::unique_ptr<Row>> m_rows; // made when first read
};

// The scrolling list of receipts: each a bordered box with its header (who ran it, the command,
// the result) and its whole output, wrapped at the box's width. Only the rows and lines in view
// are painted. Ctrl+C or the row's menu copies a receipt.
class ReceiptList : public QListView {
    Q_OBJECT
public:
    explicit ReceiptList(QWidget* parent = nullptr);

    ReceiptModel* receipts() const { return m_model; }

    // "exit 0", "timed out" or "exit N", then " · N ms", then " · " and the start time when it is
    // known.
    static QString resultText(const Receipt& receipt);
    // The output without its trailing white space; empty when it is blank.
    static QString shownOutput(const QString& output);
    // The shown output as lines: tabs expanded to stops of 8, control characters in caret notation
    // ("^["), those that steer the text's direction or lines as their code ("\u202E"), so nothing
    // in the output is acted on.
    static QStringList displayLines(const QString& output);
    // How many painted lines a line of `length` characters takes at `columns` per line.
    static int wrappedCount(qsizetype length, int columns);
    // The height of a row drawn `width` wide.
    static int rowHeight(const ReceiptModel::Row& row, int width);
    // The text a copy of the receipt holds: the command and outputs with their controls written as
    // they are shown, tabs and line ends kept, so a paste runs nothing hidden.
    static QString copyText(const Receipt& receipt);

Q_SIGNALS:
    void copyRequested(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    ReceiptModel* m_model;
};
