/*
 * Maps each equipment code to its tree nodes through a CodeMap and keeps a separate count of
 * nodes, since a code can have several. insert and remove keep one rule the readers lean on: a
 * code in the map has a non-null first node, and a code whose last node goes is erased. The node
 * pointers are borrowed; nothing here deletes a node, so one must be removed before it is
 * destroyed.
 */
#pragma once
// The tree's booster nodes by equipment code. A booster is mostly filed once; one filed more
// than once keeps its further nodes beside the first.

#include "CodeMap.h"

#include <QList>

#include <memory>
#include <vector>

class TreeNode;

struct CodeNodes {
    TreeNode *first = nullptr;
    // Allocated only for a second node, so the usual single-node code costs one pointer here and
    // no heap block. It may be left empty after removals.
    std::unique_ptr<std::vector<TreeNode *>> more;

    template <typename F> void forEach(F f) const
    {
        if (first)
            f(first);
        if (more)
            for (TreeNode *n : *more)
                f(n);
    }
};

class CodeIndex
{
public:
    static size_t hashOf(QStringView code) { return CodeMap<CodeNodes>::hashOf(code); }

    // The number of nodes (a booster filed twice counts twice).
    qsizetype size() const { return m_nodes; }
    bool isEmpty() const { return m_nodes == 0; }
    // The number of distinct codes.
    qsizetype codeCount() const { return m_map.size(); }
    void reserve(qsizetype codes) { m_map.reserve(codes); }
    void clear()
    {
        m_map.clear();
        m_nodes = 0;
    }

    // The same node inserted twice is not noticed: it is stored and counted twice, and then needs
    // two calls of remove.
    void insert(QStringView code, TreeNode *node)
    {
        CodeNodes &n = m_map.findOrInsert(code);
        if (!n.first) {
            n.first = node;
        } else {
            if (!n.more)
                n.more = std::make_unique<std::vector<TreeNode *>>();
            n.more->push_back(node);
        }
        ++m_nodes;
    }

    void remove(QStringView code, TreeNode *node)
    {
        const size_t hash = hashOf(code);
        CodeNodes *n = m_map.find(code, hash);
        if (!n)
            return;
        if (n->first == node) {
            // The last further node moves up to first, which avoids shifting the others: first A
            // with more [B, C] becomes first C with more [B]. The order of the nodes is therefore
            // not kept.
            if (n->more && !n->more->empty()) {
                n->first = n->more->back();
                n->more->pop_back();
            } else {
                // n must not be used after this, as an erasure ends the life of pointers into the
                // map.
                m_map.erase(code, hash);
            }
            --m_nodes;
            return;
        }
        if (!n->more)
            return;
        for (auto it = n->more->begin(); it != n->more->end(); ++it)
            if (*it == node) {
                n->more->erase(it);
                --m_nodes;
                return;
            }
    }

    // hash must be hashOf(code); with another value the code is not found even if present.
    const CodeNodes *find(QStringView code, size_t hash) const { return m_map.find(code, hash); }
    const CodeNodes *find(QStringView code) const { return m_map.find(code); }
    // One node of the code (nullptr: none).
    TreeNode *value(QStringView code) const
    {
        const CodeNodes *n = find(code);
        return n ? n->first : nullptr;
    }
    QList<TreeNode *> values(QStringView code) const
    {
        QList<TreeNode *> out;
        if (const CodeNodes *n = find(code))
            n->forEach([&](TreeNode *node) { out.append(node); });
        return out;
    }
    QList<QString> uniqueKeys() const
    {
        QList<QString> out;
        out.reserve(m_map.size());
        m_map.forEach([&](QStringView code, const CodeNodes &) { out.append(code.toString()); });
        return out;
    }
    QList<TreeNode *> nodes() const
    {
        QList<TreeNode *> out;
        out.reserve(m_nodes);
        forEachNode([&](TreeNode *node) { out.append(node); });
        return out;
    }
    // f(QStringView code, const CodeNodes &nodes), once per code.
    template <typename F> void forEachCode(F f) const { m_map.forEach(f); }
    template <typename F> void forEachNode(F f) const
    {
        m_map.forEach([&](QStringView, const CodeNodes &n) { n.forEach(f); });
    }

private:
    CodeMap<CodeNodes> m_map;
    // Counts nodes, not codes: two codes with one and three nodes give 4, while codeCount gives 2.
    qsizetype m_nodes = 0;
};
